/*
 * Shows one month of invoices or expenses and opens their forms. A change of tab, month or
 * direction filter sets its field and goes through rebuild, which drops the old page and query,
 * makes a new page and starts a live query for the month. Each answer replaces m_invoices or
 * m_expenses and calls showLists, which redraws the sums and the rows from them. The direction
 * filter acts on the rows alone, so the sums cover the whole month. The strip and page pointers
 * must be set before the query starts, because showLists needs them.
 */
#include "finance/ui/FinanceScreen.h"

#include "core/logging/ErrorHooks.h"
#include "core/money/MoneyFormatter.h"
#include "finance/FinanceFigures.h"
#include "finance/FinanceRepository.h"
#include "finance/ui/ExpenseForm.h"
#include "finance/ui/InvoiceForm.h"
#include "reports/ReportRange.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One sum of the strip, with its amount already formatted. Without a colour the value keeps the
// look of its label style.
struct Figure
{
    QString label;
    QString value;
    std::optional<QColor> colour;
};

AppLanguage languageOf(const AppLocalizations& l10n)
{
    return l10n.isTurkish() ? AppLanguage::tr : AppLanguage::en;
}

// Only "IN" reads as incoming; any other value falls through to outgoing. The row's icon and tint
// in showLists make the same split.
QString directionLabel(const AppLocalizations& l10n, const QString& direction)
{
    return direction == QLatin1String("IN")
               ? l10n.pick(QStringLiteral("Gelen (alış)"), QStringLiteral("Incoming (purchase)"))
               : l10n.pick(QStringLiteral("Giden (satış)"), QStringLiteral("Outgoing (sale)"));
}

// Cash is the fallback, so a method that is neither "CARD" nor "TRANSFER" reads as cash too.
QString methodLabel(const AppLocalizations& l10n, const QString& method)
{
    if (method == QLatin1String("CARD"))
        return l10n.pick(QStringLiteral("Kart"), QStringLiteral("Card"));
    if (method == QLatin1String("TRANSFER"))
        return l10n.pick(QStringLiteral("Havale/EFT"), QStringLiteral("Bank transfer"));
    return l10n.pick(QStringLiteral("Nakit"), QStringLiteral("Cash"));
}

// A pill in its colour over that colour at 12 %.
QLabel* makeStatusChip(const QString& text, const QColor& colour, QWidget* parent)
{
    QLabel* chip = makeLabel(text, TextStyle::labelSmall, parent, 600);
    QColor fill = colour;
    fill.setAlphaF(0.12);
    // The fill needs HexArgb: the plain name() leaves the alpha out, and the pill would be painted
    // solid in the colour of its own text.
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px;")
                            .arg(colour.name(), fill.name(QColor::HexArgb)));
    return chip;
}

// Starts a form from a row's click without letting its task go.
void open(QCoro::Task<bool> form)
{
    // The task is passed as a parameter, not captured, so it moves into the coroutine's own frame
    // and lives there until the form ends. A capture would go with the temporary lambda at the
    // first suspension. The wrapper also drops the form's bool, as the lists learn of a save
    // through the live query.
    detachTask(
        [](QCoro::Task<bool> running) -> QCoro::Task<void> { co_await std::move(running); }(std::move(form)));
}

} // namespace

FinanceScreen::FinanceScreen(FinanceServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("financeScreen"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The clock's milliseconds are read in local time, so the month that opens is the local one,
    // even close to midnight on its last day.
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_services.clock->nowMs()).date();
    // m_month is kept on the first day of a month. The month query and the header's label both
    // start from it.
    m_month = QDate(today.year(), today.month(), 1);
    rebuild();
}

void FinanceScreen::selectTab(const QString& tab)
{
    // The direction filter is left as it is, so going to the expenses and back shows the invoices
    // still filtered.
    m_tab = tab;
    rebuild();
}

void FinanceScreen::moveMonth(int months)
{
    // From the first of a month addMonths never has to shorten the day, and it carries over the
    // year: 1 January 2024 moved by -1 gives 1 December 2023.
    m_month = m_month.addMonths(months);
    rebuild();
}

void FinanceScreen::setDirectionFilter(const std::optional<QString>& direction)
{
    m_direction = direction;
    rebuild();
}

void FinanceScreen::rebuild()
{
    // Deleted at once and not later: the old query ends with this object, so it can't deliver the
    // former month into the lists cleared below.
    if (m_watching)
        delete m_watching.data();
    if (m_page) {
        // The call may come from a button or menu that belongs to the old page, whose click is
        // still being handled. The page is therefore hidden now and deleted once control is back
        // in the event loop.
        m_page->hide();
        m_page->deleteLater();
    }
    // Both lists are emptied so that the new strip doesn't show the sums of the former month or
    // tab while the query is still running.
    m_invoices.clear();
    m_expenses.clear();
    const AppLocalizations l10n = AppLocalizations::of(this);
    const bool invoices = m_tab == invoicesTab;
    // The header is built anew each time because nothing updates it in place: the selected tab and
    // the month's name are read from the fields only here.
    auto* header = buildHeader(this);
    auto* strip = new QFrame(this);
    strip->setProperty("card", true);
    strip->setObjectName(QStringLiteral("finance-strip"));
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(20, 16, 20, 16);
    m_strip = strip;
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Finans"), QStringLiteral("Finance"));
    options.subtitle = invoices ? l10n.pick(QStringLiteral("Gelen ve giden faturalar, ödeme durumu"),
                                            QStringLiteral("Incoming and outgoing invoices, payment status"))
                                : l10n.pick(QStringLiteral("İşletme giderleri (kira, fatura, malzeme…)"),
                                            QStringLiteral("Business costs (rent, utilities, supplies…)"));
    options.addLabel = invoices ? l10n.pick(QStringLiteral("Yeni fatura"), QStringLiteral("New invoice"))
                                : l10n.pick(QStringLiteral("Yeni masraf"), QStringLiteral("New expense"));
    // The tab is captured by value. That holds for the page's whole life, since a change of tab
    // makes a new page with its own action.
    options.addAction = [this, invoices] {
        if (invoices)
            open(showInvoiceForm(this, m_services, std::nullopt));
        else
            open(showExpenseForm(this, m_services, std::nullopt));
    };
    // Expenses have no direction, so their page gets no filter button.
    options.extraHeaderAction = invoices ? buildFilter(this) : nullptr;
    options.extraSections = {header, strip};
    auto* page = new ListPage(std::move(options), this);
    page->setObjectName(invoices ? QStringLiteral("finance-invoices") : QStringLiteral("finance-expenses"));
    m_page = page;
    m_layout->addWidget(page);

    // Each rebuild gives its query a new owner. Deleting that owner is how the next rebuild stops
    // the query, so nothing else should be tied to it.
    auto* watching = new QObject(this);
    m_watching = watching;
    const auto [from, to] = monthRangeOf(m_month);
    if (invoices) {
        // By now m_page and m_strip point to the new widgets, so an answer can be drawn as soon as
        // it arrives. Each answer is the full list and replaces the former one; nothing is merged.
        m_services.finance.watchInvoices(from, to, watching, [this](const QList<Invoice>& list) {
            m_invoices = list;
            showLists();
        });
    } else {
        m_services.finance.watchExpenses(from, to, watching, [this](const QList<Expense>& list) {
            m_expenses = list;
            showLists();
        });
    }
    // Fills the strip without waiting for the query, so its figures are there from the start. With
    // the lists still empty these are the sums of an empty month.
    buildStrip(strip);
}

QWidget* FinanceScreen::buildHeader(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* card = new QFrame(parent);
    card->setProperty("card", true);
    auto* flow = new FlowLayout(card, 16, 12);
    flow->setContentsMargins(16, 12, 16, 12);
    flow->addWidget(new SegmentedChoice(
        QStringLiteral("finance-tabs"),
        {{invoicesTab, l10n.pick(QStringLiteral("Faturalar"), QStringLiteral("Invoices"))},
         {expensesTab, l10n.pick(QStringLiteral("Masraflar"), QStringLiteral("Expenses"))}},
        m_tab, [this](const QString& tab) { selectTab(tab); }, card));
    auto* month = new QWidget(card);
    auto* row = new QHBoxLayout(month);
    row->setContentsMargins(0, 0, 0, 0);
    auto* previous = new QPushButton(QStringLiteral("‹"), month);
    previous->setObjectName(QStringLiteral("finance-prev-month"));
    auto* next = new QPushButton(QStringLiteral("›"), month);
    next->setObjectName(QStringLiteral("finance-next-month"));
    for (QPushButton* button : {previous, next}) {
        button->setProperty("variant", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
    }
    QLabel* label =
        makeLabel(l10n.locale().toString(m_month, QStringLiteral("MMMM yyyy")), TextStyle::titleSmall, month);
    label->setObjectName(QStringLiteral("finance-month"));
    label->setAlignment(Qt::AlignCenter);
    // The fixed width keeps the next button in place while month names of different length go by.
    label->setFixedWidth(140);
    row->addWidget(previous);
    row->addWidget(label);
    row->addWidget(next);
    // Both arrows go through moveMonth, which replaces this header, these buttons included.
    connect(previous, &QPushButton::clicked, this, [this] { moveMonth(-1); });
    connect(next, &QPushButton::clicked, this, [this] { moveMonth(1); });
    flow->addWidget(month);
    return card;
}

QWidget* FinanceScreen::buildFilter(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("invoice-direction-filter"));
    button->setToolTip(l10n.pick(QStringLiteral("Fatura yönü"), QStringLiteral("Invoice direction")));
    const AppTheme theme = AppTheme::of(parent);
    // A set filter shows in three ways: the filled icon, the accent colour and the direction as
    // text. Without one the button has the outline icon and reads as all.
    button->setIcon(QIcon(iconPixmap(m_direction ? AppIcon::filter : AppIcon::filterOutline,
                                     m_direction ? theme.colors().accent : theme.onSurface(), 22)));
    button->setText(m_direction ? directionLabel(l10n, *m_direction)
                                : l10n.pick(QStringLiteral("Tümü"), QStringLiteral("All")));
    button->setProperty("variant", QStringLiteral("text"));
    auto* menu = new QMenu(button);
    // No value stands for all directions. The other two entries set the same "IN" and "OUT" that
    // the invoices carry, as showLists compares them directly.
    menu->addAction(l10n.pick(QStringLiteral("Tümü"), QStringLiteral("All")), this,
                    [this] { setDirectionFilter(std::nullopt); });
    menu->addAction(directionLabel(l10n, QStringLiteral("IN")), this,
                    [this] { setDirectionFilter(QStringLiteral("IN")); });
    menu->addAction(directionLabel(l10n, QStringLiteral("OUT")), this,
                    [this] { setDirectionFilter(QStringLiteral("OUT")); });
    button->setMenu(menu);
    return button;
}

QWidget* FinanceScreen::buildStrip(QWidget* strip)
{
    // The cast relies on rebuild having given the strip a QVBoxLayout; another layout type there
    // must be changed here as well.
    auto* layout = static_cast<QVBoxLayout*>(strip->layout());
    // The strip is refilled on every answer, so the old figures go first. Taking an item out of
    // the layout doesn't remove its widget, which would stay visible as a child of the strip
    // unless deleted too.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* child = item->layout())
            delete child;
        delete item;
    }
    const AppLocalizations l10n = AppLocalizations::of(strip);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const AppTheme theme = AppTheme::of(strip);
    QList<Figure> figures;
    if (m_tab == invoicesTab) {
        // Summed from the whole month, not from the filtered rows: with the filter on "IN" the
        // outgoing sum still shows.
        const InvoiceSums sums = invoiceSums(m_invoices);
        figures = {{l10n.pick(QStringLiteral("Gelen faturalar"), QStringLiteral("Incoming invoices")),
                    money.formatMoney(sums.incoming), std::nullopt},
                   {l10n.pick(QStringLiteral("Giden faturalar"), QStringLiteral("Outgoing invoices")),
                    money.formatMoney(sums.outgoing), std::nullopt},
                   {l10n.pick(QStringLiteral("Ödenmemiş"), QStringLiteral("Unpaid")),
                    money.formatMoney(sums.unpaid),
                    sums.unpaid >= Money(1) ? std::optional<QColor>(theme.error()) : std::nullopt}};
    } else {
        figures = {{l10n.pick(QStringLiteral("Bu ay toplam"), QStringLiteral("This month")),
                    money.formatMoney(expenseTotal(m_expenses)), std::nullopt}};
        const TypeSums types = expenseTypeSums(m_expenses);
        // At most six types are shown, in the order expenseTypeSums gives them, while the total
        // before them counts all expenses. A month with eight types therefore shows seven figures,
        // and the six types need not add up to the total.
        for (qsizetype i = 0; i < types.size() && i < 6; ++i)
            figures.append({types[i].first, money.formatMoney(types[i].second), std::nullopt});
    }
    auto* holder = new QWidget(strip);
    auto* flow = new FlowLayout(holder, 64, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    for (const Figure& figure : figures) {
        auto* cell = new QWidget(holder);
        // The keys count from 0 in display order, so "finance-figure-0" is the incoming sum on one
        // tab and the month's total on the other. The amount adds "-value" to its cell's key.
        cell->setObjectName(QStringLiteral("finance-figure-") + QString::number(n++));
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        QLabel* label = makeLabel(figure.label.toUpper(), TextStyle::labelSmall, cell);
        setMuted(label);
        QLabel* value = makeLabel(figure.value, TextStyle::titleLarge, cell, 800);
        value->setObjectName(cell->objectName() + QStringLiteral("-value"));
        if (figure.colour)
            value->setStyleSheet(QStringLiteral("color: %1").arg(figure.colour->name()));
        column->addWidget(label);
        column->addWidget(value);
        flow->addWidget(cell);
    }
    layout->addWidget(holder);
    return strip;
}

void FinanceScreen::showLists()
{
    // The page is held by a guarded pointer, so an answer that finds it gone is dropped here.
    if (!m_page)
        return;
    if (m_strip)
        buildStrip(m_strip);
    const AppLocalizations l10n = AppLocalizations::of(this);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const AppLanguage language = languageOf(l10n);
    const AppTheme theme = AppTheme::of(this);
    if (m_tab == invoicesTab) {
        // The filter fills a copy and leaves m_invoices whole, because the strip needs the full
        // month.
        QList<Invoice> shown;
        for (const Invoice& invoice : m_invoices) {
            if (!m_direction || invoice.direction == *m_direction)
                shown.append(invoice);
        }
        // The time is read once, so all rows of one pass are judged against the same moment. An
        // invoice falling due while the screen stays open changes its chip at the next redraw.
        const qint64 now = m_services.clock->nowMs();
        ListPageItems<Invoice> items(
            m_page,
            [](const Invoice& i) {
                // The row's text in one string: party, invoice number, tax number and note. A
                // missing value adds an empty part.
                return QStringList{i.partyName, i.invoiceNo.value_or(QString()),
                                   i.partyTaxNo.value_or(QString()), i.note.value_or(QString())}
                    .join(QLatin1Char(' '));
            },
            [this, l10n, money, language, theme, now](const Invoice& invoice, QWidget* parent) -> QWidget* {
                QStringList subtitle{directionLabel(l10n, invoice.direction),
                                     formatReportDate(invoice.issuedAt, language)};
                if (invoice.invoiceNo)
                    subtitle.append(*invoice.invoiceNo);
                QLabel* chip = nullptr;
                switch (invoiceState(invoice, now)) {
                case InvoiceState::paid:
                    chip = makeStatusChip(l10n.pick(QStringLiteral("Ödendi"), QStringLiteral("Paid")),
                                          QColor(0x16A34A), parent);
                    break;
                case InvoiceState::overdue:
                    chip =
                        makeStatusChip(l10n.pick(QStringLiteral("Vadesi geçti"), QStringLiteral("Overdue")),
                                       theme.error(), parent);
                    break;
                case InvoiceState::unpaid:
                    chip = makeStatusChip(l10n.pick(QStringLiteral("Ödenmedi"), QStringLiteral("Unpaid")),
                                          theme.colors().muted, parent);
                    break;
                }
                auto* row = new SettingsListRow(QStringLiteral("invoice-") + invoice.partyName, nullptr,
                                                invoice.partyName, subtitle.join(QStringLiteral(" \u00b7 ")),
                                                {chip}, parent);
                // Incoming invoices are purchases and take the error colour with the inbox icon;
                // the others take the primary colour with the wallet.
                const bool incoming = invoice.direction == QLatin1String("IN");
                const QColor colour = incoming ? theme.error() : theme.primary();
                row->setTile(iconPixmap(incoming ? AppIcon::inbox : AppIcon::wallet, colour, 22), colour);
                row->setTrailingText(money.formatMoney(Money(invoice.total)));
                // The row keeps its own copy of the invoice, so the form opens with what the row
                // shows, even if m_invoices has been replaced since.
                connect(row, &SettingsListRow::clicked, this,
                        [this, invoice] { open(showInvoiceForm(this, m_services, invoice)); });
                return row;
            });
        items.setItems(shown);
    } else {
        ListPageItems<Expense> items(
            m_page,
            [](const Expense& e) {
                return e.category + QLatin1Char(' ') + e.description.value_or(QString());
            },
            [this, l10n, money, language, theme](const Expense& expense, QWidget* parent) -> QWidget* {
                QStringList subtitle{formatReportDate(expense.spentAt, language),
                                     methodLabel(l10n, expense.paymentMethod)};
                // A linked cash movement marks an expense paid from the till. Its method alone
                // wouldn't tell, as a cash expense can have no movement.
                if (expense.cashMovementId)
                    subtitle.append(
                        l10n.pick(QStringLiteral("Kasadan ödendi"), QStringLiteral("Paid from the till")));
                if (expense.description)
                    subtitle.append(*expense.description);
                auto* row = new SettingsListRow(QStringLiteral("expense-") + expense.category, nullptr,
                                                expense.category, subtitle.join(QStringLiteral(" \u00b7 ")),
                                                {}, parent);
                row->setTile(iconPixmap(AppIcon::wallet, theme.colors().accent, 22), theme.colors().accent);
                row->setTrailingText(money.formatMoney(Money(expense.amount)));
                connect(row, &SettingsListRow::clicked, this,
                        [this, expense] { open(showExpenseForm(this, m_services, expense)); });
                return row;
            });
        // Expenses go in unfiltered, so the rows and the month's total cover the same list.
        items.setItems(m_expenses);
    }
}
