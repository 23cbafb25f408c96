/*
 * Builds a button that turns a press into one print task and locks itself until that task has
 * ended. A press runs printOnce, which asks for the current summary, disables the button and
 * starts the task; enableWhenStored then waits for it, detached from the click, and unlocks the
 * button.
 */
#include "reports/ui/PrintSummaryButton.h"

#include "core/logging/ErrorHooks.h"
#include "shell/AppLocalizations.h"

#include <QPointer>
#include <QPushButton>

#include <exception>

namespace {

QCoro::Task<void> enableWhenStored(QPointer<QPushButton> button, QCoro::Task<bool> printing)
{
    // A failure is held until the button is enabled again and only then rethrown, so an error
    // while storing cannot leave the button locked.
    std::exception_ptr failure;
    try {
        co_await std::move(printing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The button may have been deleted during the wait; the QPointer is then null.
    if (button)
        button->setEnabled(true);
    if (failure)
        std::rethrow_exception(failure);
}

void printOnce(QPushButton* button, const PrintedSummary& current, const PrintSummaryAction& print)
{
    const std::optional<std::pair<SalesSummary, SummaryRange>> printed = current();
    if (!printed || !button->isEnabled())
        return;
    button->setEnabled(false);
    QCoro::Task<bool> printing = print(button, printed->first, printed->second.from, printed->second.to);
    detachTask(enableWhenStored(QPointer<QPushButton>(button), std::move(printing)));
}

} // namespace

QPushButton* makePrintSummaryButton(const QString& key,
                                    PrintedSummary current,
                                    PrintSummaryAction print,
                                    QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* button =
        new QPushButton(l10n.pick(QStringLiteral("Raporu yazdır"), QStringLiteral("Print report")), parent);
    button->setObjectName(key);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, button,
                     [button, current = std::move(current), print = std::move(print)] {
                         printOnce(button, current, print);
                     });
    return button;
}
