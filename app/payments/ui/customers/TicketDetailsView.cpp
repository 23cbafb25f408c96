/*
 * Draws one ticket as a read-only receipt and keeps it current. Two independent watches feed it,
 * one for the ticket's snapshot and one for the payment method names; each stores what it receives
 * and redraws the whole column. Either may report first, so rebuild copes with a missing snapshot
 * and with missing names. showTicketDetails puts the view into a dialog without a footer.
 */
#include "payments/ui/customers/TicketDetailsView.h"

#include "core/logging/ErrorHooks.h"
#include "core/money/MoneyFormatter.h"
#include "core/time/DateTimeText.h"
#include "payments/CheckoutMethods.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TicketDetailsView::TicketDetailsView(const CustomerServices& services, QString ticketId, QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    const TicketSnapshotWatch& watch = services.snapshots;
    // An empty snapshot is stored as well, which brings the view back to its placeholder.
    watch(std::move(ticketId), this, [this](const std::optional<TicketSnapshot>& snapshot) {
        m_snapshot = snapshot;
        rebuild();
    });
    watchPaymentMethods(services.database, AccountMethods::included, this,
                        [this](const QList<PaymentMethod>& methods) {
                            // Emptied first, so that a method no longer in the list does not keep
                            // its old name.
                            m_methodNames.clear();
                            for (const PaymentMethod& each : methods)
                                m_methodNames.insert(each.id, each.name);
                            rebuild();
                        });
    // Shows the placeholder at once if no snapshot has arrived.
    rebuild();
}

void TicketDetailsView::rebuild()
{
    // Everything is built anew each time, so labels from an earlier pass must not be kept or
    // reused.
    clearLayout(m_column);
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Everything below reads the snapshot, so this return must stay ahead of it.
    if (!m_snapshot) {
        QLabel* wait = makeLabel(QStringLiteral("…"), TextStyle::headlineSmall, this);
        wait->setAlignment(Qt::AlignCenter);
        m_column->addWidget(wait);
        return;
    }
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    QLabel* title = makeLabel(l10n.pick(QStringLiteral("Adisyon #"), QStringLiteral("Ticket #")) +
                                  m_snapshot->ticket.ticketNo,
                              TextStyle::titleMedium, this, QFont::Bold);
    title->setObjectName(QStringLiteral("ticket-details-title"));
    m_column->addWidget(title);
    QLabel* opened =
        makeLabel(formatDateTime(m_snapshot->ticket.openedAt, l10n.locale()), TextStyle::bodySmall, this);
    setMuted(opened);
    m_column->addWidget(opened);
    m_column->addSpacing(12);
    // Adds a line with the text stretched to the left and the amount at the right. It returns the
    // amount's label so that the total can be given its object name.
    auto addRow = [this](const QString& text, const QString& amount, int weight) {
        auto* row = new QHBoxLayout();
        row->addWidget(makeLabel(text, TextStyle::bodyMedium, this, weight), 1);
        QLabel* value = makeLabel(amount, TextStyle::bodyMedium, this, weight);
        row->addWidget(value);
        m_column->addLayout(row);
        return value;
    };
    for (const TicketItem& line : m_snapshot->normalItems()) {
        const Quantity quantity = m_snapshot->effectiveQuantity(line);
        // Lines with nothing left to charge are skipped: an effective quantity of 0 or below gives
        // no row, while 1 milli still does.
        if (quantity.milli() <= 0)
            continue;
        addRow(quantity.toString() + QStringLiteral("x ") + line.productNameSnapshot,
               money.formatMoney(m_snapshot->totals.lineAmountByItem.value(line.id)), -1);
    }
    m_column->addWidget(makeDivider(this));
    addRow(l10n.pick(QStringLiteral("Toplam tutar"), QStringLiteral("Total amount")),
           money.formatMoney(m_snapshot->totals.total()), QFont::Bold)
        ->setObjectName(QStringLiteral("ticket-details-total"));
    // A payment whose method name is unknown, or has not arrived yet, shows a dash; the redraw
    // after the methods arrive fills it in.
    for (const Payment& payment : m_snapshot->payments)
        addRow(m_methodNames.value(payment.methodId, QStringLiteral("—")),
               money.formatMoney(Money(payment.amount)), -1);
    m_column->addStretch(1);
}

void showTicketDetails(QWidget* context, const CustomerServices& services, const QString& ticketId)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Adisyon Detayı"), QStringLiteral("Ticket Details"));
    options.objectName = QStringLiteral("ticketDetails");
    options.hideFooter = true;
    // The body holds its own copies of the services and the id, so it does not depend on this
    // function's reference arguments.
    options.body = [services, ticketId](QWidget* parent) {
        return new TicketDetailsView(services, ticketId, parent);
    };
    AppDialog::open(context, std::move(options));
}
