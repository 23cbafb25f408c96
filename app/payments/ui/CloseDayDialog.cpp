/*
 * Runs the end of the day as one coroutine: approval, panel, close, then notice, print and the
 * backup's outcome. The panel's body, its button and the coroutine share one CloseForm, through
 * which the button hands back the closed period and the running backup. Each wait can outlive the
 * widgets, so they are held by QPointer and tested again before use. The figures are a copy taken
 * at the start, while the repository decides at the press whether the day may close.
 */
#include "payments/ui/CloseDayDialog.h"

#include "core/money/MoneyFormatter.h"
#include "payments/MoneyText.h"
#include "payments/PaymentRefusal.h"
#include "payments/WorkPeriodRepository.h"
#include "payments/ui/DayApproval.h"
#include "payments/ui/DaySummaryRow.h"
#include "payments/ui/MoneyInputField.h"
#include "payments/ui/ZReportPrint.h"
#include "shell/AppLocalizations.h"
#include "shell/BackupError.h"
#include "shell/BackupService.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Held by shared_ptr in the panel's callbacks and in the coroutine, so the outcome can still be
// read once the panel is gone. The two widget pointers turn null when their widgets are destroyed.
struct CloseForm
{
    QPointer<MoneyInputField> counted;
    QPointer<QWidget> differenceHolder;
    std::optional<QString> refusal; // kept for the panel's life
    std::optional<WorkPeriod> closed;
    std::optional<QCoro::Task<std::optional<QString>>> backup;
};

// The backup a close asks for: none when made, else why not in the screen's language.
QCoro::Task<std::optional<QString>> backUpAfterClose(BackupService& backups, AppLanguage language)
{
    // Failures become text instead of leaving the coroutine, because the day is already closed
    // when this runs and the caller only has a notice left to show.
    try {
        QCoro::Task<BackupInfo> backing = backups.createBackup();
        (void)co_await std::move(backing);
    } catch (const BackupError& failure) {
        co_return failure.text(language);
    } catch (const std::exception& failure) {
        co_return QString::fromStdString(failure.what());
    }
    co_return std::nullopt;
}

void showDifference(CloseForm& form, const DayData& day, const AppLocalizations& l10n)
{
    QWidget* holder = form.differenceHolder;
    if (!holder || !form.counted)
        return;
    // The old row goes first, otherwise every keystroke would add another one. Text that does not
    // parse as an amount then leaves the holder empty and hidden.
    clearLayout(holder->layout());
    const std::optional<Money> counted = tryParseMoneyField(form.counted->text());
    holder->setVisible(counted.has_value());
    if (!counted)
        return;
    // Counted minus expected, so a shortage is negative: 950.00 counted against 1000.00 expected
    // gives -50.00. Only an exact zero gets the success colour; a surplus is shown in the error
    // colour just like a shortage.
    const Money difference = counted->minus(day.drawer.expected());
    const QColor colour =
        difference.amountMinor() == 0 ? AppColors::of(holder).success : AppTheme::of(holder).error();
    holder->layout()->addWidget(
        new DaySummaryRow(l10n.pick(QStringLiteral("Fark"), QStringLiteral("Difference")),
                          MoneyFormatter::forLocale(l10n.locale()).formatMoney(difference), holder, true,
                          colour, QStringLiteral("close-difference-value")));
}

QWidget* closeFormBody(const std::shared_ptr<CloseForm>& form,
                       const DayData& day,
                       const AppLocalizations& l10n,
                       QWidget* parent)
{
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This only warns and does not block the button: the count dates from when the figures were
    // read, and closeDay gives the binding answer.
    if (day.openTicketCount > 0) {
        auto* warning =
            makeLabel(openTicketsWarning(parent, day.openTicketCount), TextStyle::bodyMedium, body, 600);
        warning->setObjectName(QStringLiteral("close-open-tickets"));
        warning->setWordWrap(true);
        setTextColor(warning, AppTheme::of(parent).error());
        column->addWidget(warning);
        column->addSpacing(16);
    }
    column->addWidget(new DaySummaryRow(l10n.pick(QStringLiteral("Ciro"), QStringLiteral("Revenue")),
                                        money.formatMoney(day.summary.revenue), body, true));
    column->addWidget(new DaySummaryRow(l10n.pick(QStringLiteral("Adisyon"), QStringLiteral("Tickets")),
                                        QString::number(day.summary.tickets), body));
    column->addWidget(
        new DaySummaryRow(l10n.pick(QStringLiteral("Beklenen nakit"), QStringLiteral("Expected cash")),
                          money.formatMoney(day.drawer.expected()), body, true, std::nullopt,
                          QStringLiteral("close-expected")));
    // Foreign cash is listed for information, one row per currency in its own format. It does not
    // enter the difference, which compares the counted amount with drawer.expected() alone.
    for (const auto& [code, amount] : day.drawer.foreignCash) {
        column->addWidget(new DaySummaryRow(
            l10n.pick(QStringLiteral("Beklenen "), QStringLiteral("Expected ")) + code,
            MoneyFormatter::forCurrency(l10n.locale(), code).formatMoney(amount), body, true));
    }
    column->addSpacing(16);
    form->counted =
        new MoneyInputField(l10n.pick(QStringLiteral("Sayılan nakit"), QStringLiteral("Counted cash")),
                            QStringLiteral("counted-cash"), false,
                            l10n.pick(QStringLiteral("Boş bırakılırsa fark hesaplanmaz"),
                                      QStringLiteral("Leave empty to skip the difference")),
                            body);
    column->addWidget(form->counted);
    column->addSpacing(12);
    auto* holder = new QWidget(body);
    holder->setObjectName(QStringLiteral("close-difference"));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    form->differenceHolder = holder;
    holder->hide();
    column->addWidget(holder);
    column->addStretch();
    // The lambda owns copies of the figures and texts because it runs long after this function has
    // returned. With body as the context object, the connection ends when the body is destroyed.
    QObject::connect(form->counted, &MoneyInputField::textChanged, body,
                     [form, day, l10n] { showDifference(*form, day, l10n); });
    return body;
}

} // namespace

QString openTicketsWarning(const QWidget* context, int count)
{
    return QString::number(count) + AppLocalizations::of(context).pick(
                                        QStringLiteral(" açık adisyon var; gün sonu için önce kapatılmalı."),
                                        QStringLiteral(" open tickets; close them before ending the day."));
}

QCoro::Task<bool> closeDayDialog(QWidget* context, DayServices services, DayData day)
{
    // The caller's widget may be destroyed during any co_await below, so from here on it is
    // reached through this pointer and not through context.
    QPointer<QWidget> screen(context);
    QCoro::Task<std::optional<QString>> approving =
        approvedSignedInUser(context, services.approvals, services.session, Permission::workPeriodManage,
                             QStringLiteral("work_period.close"));
    const std::optional<QString> approved = co_await std::move(approving);
    if (!approved || !screen)
        co_return false;
    const QString userId = *approved;
    const AppLocalizations l10n = AppLocalizations::of(screen);

    auto form = std::make_shared<CloseForm>();
    AppDialogOptions options;
    options.objectName = QStringLiteral("closeDayDialog");
    options.title = l10n.pick(QStringLiteral("Günü kapat"), QStringLiteral("Close the day"));
    options.subtitle =
        l10n.pick(QStringLiteral("Kasayı sayıp sayılan tutarı girin; Z raporu oluşturulur"),
                  QStringLiteral("Count the drawer and enter the amount; a Z report is created"));
    options.primaryLabel = l10n.pick(QStringLiteral("Gün Sonu Al"), QStringLiteral("Close Day"));
    options.body = [form, day, l10n](QWidget* parent) { return closeFormBody(form, day, l10n, parent); };
    // The action captures the services themselves by reference, so both have to outlive the panel
    // and a close still in progress.
    WorkPeriodRepository& workPeriods = services.workPeriods;
    BackupService& backups = services.backups;
    // Returning false reports that the day was not closed; true is returned only after
    // form->closed is set. As a coroutine lambda it reads its captures from the closure, which
    // must stay alive until the action has finished.
    options.primaryAction = [form, &workPeriods, &backups, userId, l10n]() -> QCoro::Task<bool> {
        if (!form->counted)
            co_return false;
        // Puts a lasting refusal back before validating, so that a repeated press stops here and
        // does not ask the repository again.
        form->counted->setRefusal(form->refusal);
        if (!form->counted->validate())
            co_return false;
        // An empty field gives no amount, and closeDay is then called without a counted sum.
        const std::optional<Money> counted = tryParseMoneyField(form->counted->text());
        QCoro::Task<Result<CloseDayResult>> closing = workPeriods.closeDay(counted, userId);
        const Result<CloseDayResult> result = co_await std::move(closing);
        if (!form->counted)
            co_return false;
        if (!result) {
            // Only the main register closes days: that answer holds for the panel's life.
            const QString message = result.error().text(l10n.language());
            if (closeRefusalLasts(result.error()))
                form->refusal = message;
            // The message is set just long enough for validate() to show it, then replaced by the
            // lasting refusal. For a passing error that is none, so the next press can reach
            // closeDay again.
            form->counted->setRefusal(message);
            form->counted->validate();
            form->counted->setRefusal(form->refusal);
            co_return false;
        }
        // The count comes from the repository at this moment and may differ from the warning at
        // the top of the panel. It is kept as a lasting refusal, so another attempt needs a newly
        // opened panel.
        if (const auto* blocked = std::get_if<CloseDayBlocked>(&result.value())) {
            form->refusal = openTicketsWarning(form->counted, blocked->openTickets);
            form->counted->setRefusal(form->refusal);
            form->counted->validate();
            co_return false;
        }
        form->closed = std::get<CloseDayDone>(result.value()).period;
        // A QCoro task starts running when it is called, so the backup is under way from here.
        // Storing it instead of awaiting it lets the panel finish at once.
        form->backup.emplace(backUpAfterClose(backups, l10n.language()));
        co_return true;
    };
    QCoro::Task<bool> showing = showAppDialog(screen, std::move(options));
    // Checking form->closed as well guards the dereferences below.
    if (!co_await std::move(showing) || !form->closed)
        co_return false;
    // Without the screen there is nowhere to show the notice or start the print from, but the
    // backup below is still awaited.
    if (screen) {
        SnackBar::show(screen,
                       l10n.pick(QStringLiteral("Gün kapatıldı — Z"), QStringLiteral("Day closed — Z")) +
                           QString::number(form->closed->zNo.value_or(0)),
                       std::nullopt, QStringLiteral("day-closed"));
        QCoro::Task<void> printing = printZReport(screen, services.zReports, form->closed->id);
        co_await std::move(printing);
    }
    // Last, so that no later notice hides it.
    if (form->backup) {
        // Awaiting a moved task uses it up, so this result can be collected only once.
        const std::optional<QString> failure = co_await std::move(*form->backup);
        if (failure && screen) {
            SnackBar::show(screen,
                           l10n.pick(QStringLiteral("Gün sonu yedeği alınamadı: "),
                                     QStringLiteral("The backup after the close failed: ")) +
                               *failure,
                           std::nullopt, QStringLiteral("backup-failed"));
        }
    }
    co_return true;
}
