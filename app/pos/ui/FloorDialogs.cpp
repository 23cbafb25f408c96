/*
 * Asks the short questions that come up around tables: how many guests, which of several open
 * tickets, and whether to merge two tables. The first two hand a builder function to a bottom
 * sheet, and the builder fills the dialog it is given with a heading, choice buttons and a cancel
 * button. A choice ends the dialog with a value, while cancel dismisses it without one. The merge
 * question only fills in texts and keys for the shared question dialog. Nothing here changes a
 * ticket; the callers act on the answers.
 */
#include "pos/ui/FloorDialogs.h"

#include "core/money/MoneyFormatter.h"
#include "pos/FloorStatus.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/QuestionDialog.h"
#include "shell/ui/Widgets.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int largestGuestButton = 12;

// Makes the padded content widget with its heading and hands the column back through `layout`,
// which is overwritten, so callers pass in a null pointer and add their rows afterwards. The key
// names the content, and the heading's key derives from it: "guest-count" gives
// "guest-count-title".
QWidget* dialogContent(CompactDialog* dialog, const QString& key, const QString& title, QVBoxLayout*& layout)
{
    auto* content = new QWidget(dialog);
    content->setObjectName(key);
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* heading = makeLabel(title, TextStyle::headlineSmall, content);
    heading->setObjectName(key + QStringLiteral("-title"));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    return content;
}

// Adds the cancel button as the last row, so it has to be called after the choices are in the
// layout. It uses dismiss, not finish, so no value is handed over.
void addCancel(CompactDialog* dialog, QWidget* content, QVBoxLayout* layout, const AppLocalizations& l10n)
{
    auto* cancel = new QPushButton(l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel")), content);
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
    layout->addWidget(cancel, 0, Qt::AlignRight);
}

// Returns a function instead of a widget because the dialog that will own the widgets does not
// exist yet. The lambda holds copies of its inputs, since it can run after this function has
// returned.
std::function<QWidget*(CompactDialog*)> guestCountBuilder(AppLocalizations l10n, int initial)
{
    return [l10n, initial](CompactDialog* dialog) -> QWidget* {
        QVBoxLayout* layout = nullptr;
        QWidget* content =
            dialogContent(dialog, QStringLiteral("guest-count"),
                          l10n.pick(QStringLiteral("Kaç kişi?"), QStringLiteral("How many guests?")), layout);
        auto* grid = new QWidget(content);
        auto* flow = new FlowLayout(grid, 8, 8);
        // The count starts at 1, so zero guests cannot be chosen. With `initial` 4 the fourth
        // button is filled; with 0 or 15 none is, and all twelve can still be pressed.
        for (int n = 1; n <= largestGuestButton; ++n) {
            auto* button = new QPushButton(QString::number(n), grid);
            button->setObjectName(QStringLiteral("guests-") + QString::number(n));
            button->setProperty("variant",
                                n == initial ? QStringLiteral("filled") : QStringLiteral("outlined"));
            button->setFixedSize(68, 56);
            QObject::connect(button, &QPushButton::clicked, dialog, [dialog, n] { dialog->finish(n); });
            flow->addWidget(button);
        }
        layout->addWidget(grid);
        addCancel(dialog, content, layout, l10n);
        return content;
    };
}

// Builds one button for each ticket, in the order of the list. The elapsed time is worked out
// against the `nowMs` passed in, so the texts are fixed when built and do not advance while the
// dialog is open.
std::function<QWidget*(CompactDialog*)> ticketChoiceBuilder(AppLocalizations l10n,
                                                            QString tableName,
                                                            QList<Ticket> tickets,
                                                            qint64 nowMs)
{
    return [l10n, tableName, tickets, nowMs](CompactDialog* dialog) -> QWidget* {
        QVBoxLayout* layout = nullptr;
        QWidget* content =
            dialogContent(dialog, QStringLiteral("ticket-choice"),
                          l10n.pick(QStringLiteral("Masa ") + tableName + QStringLiteral(": açık adisyonlar"),
                                    QStringLiteral("Table ") + tableName + QStringLiteral(": open tickets")),
                          layout);
        auto* hint =
            makeLabel(l10n.pick(QStringLiteral("Bu masada birden fazla açık adisyon var. Açılacak "
                                               "adisyonu seçin; isterseniz sonra birleştirin."),
                                QStringLiteral("This table has more than one open ticket. Choose the "
                                               "one to open; you can merge them afterwards.")),
                      TextStyle::bodyMedium, content);
        hint->setWordWrap(true);
        setMuted(hint);
        layout->addWidget(hint);
        const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
        for (const Ticket& ticket : tickets) {
            auto* button = new QPushButton(QStringLiteral("#") + ticket.ticketNo + QStringLiteral(" · ") +
                                               formatElapsed(ticket.openedAt, nowMs, l10n.isTurkish()) +
                                               QStringLiteral(" · ") + money.formatMoney(Money(ticket.total)),
                                           content);
            button->setObjectName(QStringLiteral("ticket-choice-") + ticket.id);
            button->setProperty("variant", QStringLiteral("outlined"));
            // The handler keeps its own copy of the id, so a click does not depend on the ticket
            // list still being there. The id is the dialog's answer; the ticket number is only
            // shown.
            const QString id = ticket.id;
            QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id] { dialog->finish(id); });
            layout->addWidget(button);
        }
        addCancel(dialog, content, layout, l10n);
        return content;
    };
}

} // namespace

// A plain function, not a coroutine: the language is read from the context right away, and the
// sheet's own task is returned to the caller.
QCoro::Task<std::optional<int>> showGuestCountDialog(QWidget* context, int initial)
{
    return showAppBottomSheet<int>(context, guestCountBuilder(AppLocalizations::of(context), initial));
}

QCoro::Task<std::optional<QString>> chooseTableTicket(QWidget* context,
                                                      QString tableName,
                                                      QList<Ticket> tickets,
                                                      qint64 nowMs)
{
    return showAppBottomSheet<QString>(
        context,
        ticketChoiceBuilder(AppLocalizations::of(context), std::move(tableName), std::move(tickets), nowMs));
}

QCoro::Task<bool> confirmMergeTables(QWidget* context, QString source, QString target)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    QuestionOptions options;
    options.title =
        l10n.pick(QStringLiteral("Masalar birleştirilsin mi?"), QStringLiteral("Merge the tables?"));
    // The direction matters: the source's ticket goes into the target's, so the target's ticket is
    // the one that stays. With source "A1" and target "B2" the English text says that B2 has an
    // open ticket and that A1's will be merged into it.
    options.message = l10n.pick(target + QStringLiteral(" masasında açık adisyon var. ") + source +
                                    QStringLiteral(" masasının adisyonu bu adisyonla birleştirilecek."),
                                QStringLiteral("Table ") + target +
                                    QStringLiteral(" has an open ticket. The ticket of table ") + source +
                                    QStringLiteral(" will be merged into it."));
    options.noLabel = l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel"));
    options.yesLabel = l10n.pick(QStringLiteral("Birleştir"), QStringLiteral("Merge"));
    options.key = QStringLiteral("merge-question");
    options.noKey = QStringLiteral("merge-cancel");
    options.yesKey = QStringLiteral("merge-confirm");
    return askQuestion(context, options);
}
