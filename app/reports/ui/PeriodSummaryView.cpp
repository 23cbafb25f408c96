/*
 * Shows how a period's revenue becomes its net result, line by line. The revenue is handed in once
 * and stays fixed, while expenses and invoices are watched; each delivery replaces the stored list
 * and rebuilds the view. A rebuild first collects the figures as plain row records and then turns
 * them into widgets in the same order. The sums come from the finance functions, so the code here
 * decides only on order, signs and colours.
 */
#include "reports/ui/PeriodSummaryView.h"

#include "core/money/MoneyFormatter.h"
#include "finance/FinanceFigures.h"
#include "finance/FinanceRepository.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One line of the summary. The rows are filled by position, so a field added or moved here shifts
// the values in rebuild.
struct Row
{
    // Names the line's widget and, with "-amount" added, the label of its figure.
    QString key;
    QString label;
    std::optional<QString> second = std::nullopt;
    Money amount;
    // Marks an amount to be shown as a deduction; the amount itself stays positive.
    bool cost = false;
    bool indented = false;
    bool strong = false;
    std::optional<QColor> colour = std::nullopt;
};

QWidget* makeRow(const Row& row, const MoneyFormatter& money, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(row.key);
    auto* outer = new QVBoxLayout(line);
    outer->setContentsMargins(row.indented ? 24 : 0, 10, 0, 0);
    outer->setSpacing(10);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(row.label, row.strong ? TextStyle::titleMedium : TextStyle::bodyMedium, line,
                               row.strong ? 800 : -1));
    if (row.second) {
        QLabel* second = makeLabel(*row.second, TextStyle::bodySmall, line);
        setMuted(second);
        second->setWordWrap(true);
        texts->addWidget(second);
    }
    layout->addLayout(texts, 1);
    QString amount = money.formatMoney(row.amount);
    // Only a cost above zero gets the minus: 50 is shown as a deduction, while 0 stays without a
    // sign.
    if (row.cost && row.amount > Money::zero)
        amount = QStringLiteral("\u2212 ") + amount;
    QLabel* value = makeLabel(amount, row.strong ? TextStyle::titleLarge : TextStyle::bodyMedium, line,
                              row.strong ? 800 : -1);
    value->setObjectName(row.key + QStringLiteral("-amount"));
    if (row.colour)
        value->setStyleSheet(QStringLiteral("color: %1").arg(row.colour->name()));
    layout->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    outer->addLayout(layout);
    QFrame* divider = makeDivider(line);
    // Fades the divider to half strength; the divider takes ownership of the effect.
    auto* fade = new QGraphicsOpacityEffect(divider);
    fade->setOpacity(0.5);
    divider->setGraphicsEffect(fade);
    outer->addWidget(divider);
    return line;
}

} // namespace

PeriodSummaryView::PeriodSummaryView(FinanceRepository& finance,
                                     SummaryRange range,
                                     Money revenue,
                                     QWidget* parent)
    : QWidget(parent)
    , m_revenue(revenue)
    , m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("periodSummary"));
    m_rows->setContentsMargins(16, 0, 16, 16);
    m_rows->setSpacing(0);
    // The period ends before range.to: with a range from 1000 to 2000 the watch gets 1000 and
    // 1999, so an entry at exactly 2000 belongs to the next period. The invoices use the same
    // limits.
    finance.watchExpenses(range.from, range.to - 1, this, [this](const QList<Expense>& expenses) {
        m_expenses = expenses;
        rebuild();
    });
    finance.watchInvoices(range.from, range.to - 1, this, [this](const QList<Invoice>& invoices) {
        m_invoices = invoices;
        rebuild();
    });
    // Draws the revenue at once, with empty lists, without waiting for the watches.
    rebuild();
}

// Empties the layout and builds all rows anew, so it can run after any delivery, whichever list
// changed.
void PeriodSummaryView::rebuild()
{
    // takeAt hands the layout item to the caller, who must delete it; the widget is a separate
    // object and goes by deleteLater. The stretch at the end is an item without a widget, hence
    // the check.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AppLocalizations l10n = AppLocalizations::of(this);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const AppTheme theme = AppTheme::of(this);
    const InvoiceSums invoices = invoiceSums(m_invoices);
    const Money net = netResult(m_revenue, m_expenses, m_invoices);

    QList<Row> rows;
    rows.append({QStringLiteral("period-revenue"),
                 l10n.pick(QStringLiteral("Ciro"), QStringLiteral("Revenue")), std::nullopt, m_revenue});
    rows.append({QStringLiteral("period-expenses"),
                 l10n.pick(QStringLiteral("Masraflar"), QStringLiteral("Expenses")),
                 QString::number(m_expenses.size()) +
                     l10n.pick(QStringLiteral(" masraf"), QStringLiteral(" expenses")),
                 expenseTotal(m_expenses), true});
    // Breaks the expenses total down by type. The rows are indented because their sums are already
    // part of the line above and must not be read as further costs.
    for (const auto& [type, sum] : expenseTypeSums(m_expenses))
        rows.append({QStringLiteral("period-type-") + type, type, std::nullopt, sum, true, true});
    // The amount covers all incoming invoices; the unpaid part is only mentioned in the second
    // line.
    rows.append({QStringLiteral("period-incoming"),
                 l10n.pick(QStringLiteral("Gelen faturalar"), QStringLiteral("Incoming invoices")),
                 QString::number(invoices.incomingCount) +
                     l10n.pick(QStringLiteral(" fatura"), QStringLiteral(" invoices")) +
                     QStringLiteral(" \u00b7 ") +
                     l10n.pick(QStringLiteral("Ödenmemiş"), QStringLiteral("Unpaid")) + QStringLiteral(": ") +
                     money.formatMoney(invoices.unpaidIncoming),
                 invoices.incoming, true});
    // Not marked as a cost, so no minus is added here to a loss. A net of exactly zero gets the
    // success colour, as only a result below zero counts as an error.
    rows.append(
        {QStringLiteral("period-net"),
         l10n.pick(QStringLiteral("Net (ciro \u2212 gider)"), QStringLiteral("Net (revenue \u2212 costs)")),
         std::nullopt, net, false, false, true, net < Money::zero ? theme.error() : theme.colors().success});
    // Stands after the net and without a minus because it is for information only: these sales are
    // already in the revenue, and adding them would count them twice.
    rows.append({QStringLiteral("period-outgoing"),
                 l10n.pick(QStringLiteral("Giden faturalar"), QStringLiteral("Outgoing invoices")),
                 QString::number(invoices.outgoingCount) +
                     l10n.pick(QStringLiteral(" fatura"), QStringLiteral(" invoices")) +
                     QStringLiteral(" \u00b7 ") +
                     l10n.pick(QStringLiteral("satış faturaları ciroya dahildir, nete eklenmez"),
                               QStringLiteral("sales invoices are part of revenue, not added to net")),
                 invoices.outgoing});
    for (const Row& row : rows)
        m_rows->addWidget(makeRow(row, money, this));
    // Keeps the rows together at the top when the view is taller than they are.
    m_rows->addStretch();
}
