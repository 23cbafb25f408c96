/*
 * Draws the end-of-day page from three live watches: the day's data, the names and the closed
 * periods. Each watch stores its latest value and triggers a rebuild; the first two renew the
 * cards at the top, the third the list of past reports. Nothing but the progress ring shows until
 * both day and names are there; then the scroll area and the report panel are created, and later
 * updates only swap the cards above the panel. The buttons start their dialogs as detached
 * coroutines and ignore the results, since changes come back through the watches.
 */
#include "reports/ui/DayPage.h"

#include "core/logging/ErrorHooks.h"
#include "core/money/MoneyFormatter.h"
#include "core/time/DateTimeText.h"
#include "payments/WorkPeriodRepository.h"
#include "payments/ui/CashMovementDialog.h"
#include "payments/ui/CloseDayDialog.h"
#include "payments/ui/DaySummaryRow.h"
#include "payments/ui/OpenDayDialog.h"
#include "reports/ui/ResponsiveRow.h"
#include "reports/ui/ZReportHistoryTile.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/SectionHeader.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Passed to the watch of closed periods as its limit.
const int closedPeriodsShown = 30;

// Returns the frame and, through `column`, the layout to fill; `column` is written and read at
// once, so it must not be null. The parent owns the frame.
QFrame* makeDayCard(QWidget* parent, const QString& key, QVBoxLayout** column)
{
    auto* card = new QFrame(parent);
    card->setProperty("card", true);
    card->setObjectName(key);
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(20, 16, 20, 16);
    (*column)->setSpacing(0);
    return card;
}

// A card of figures under its title; `row` adds a line of label and value.
struct FiguresCard
{
    QFrame* card;
    // Must stay without an initialiser. Members are set up in order of declaration, so makeDayCard
    // stores this pointer while `card` is being initialised, and a default such as nullptr would
    // then overwrite it.
    QVBoxLayout* column;

    FiguresCard(QWidget* parent, const QString& key, const QString& title)
        : card(makeDayCard(parent, key, &column))
    {
        column->addWidget(makeLabel(title, TextStyle::titleMedium, card, 600));
        column->addSpacing(8);
    }
    // Can be const because it adds to the layout behind the pointer and leaves the struct itself
    // unchanged. An empty key is passed on when the caller gives none.
    void row(const QString& label,
             const QString& value,
             bool emphasised = false,
             const QString& key = {}) const
    {
        column->addWidget(new DaySummaryRow(label, value, card, emphasised, std::nullopt, key));
    }
};

} // namespace

// Puts up the ring and starts the watches. Their values may come in any order: rebuildDay waits
// for both of its inputs, and rebuildReports waits for the panel.
DayPage::DayPage(DayServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("dayPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* loading = new BusyIndicator(36, 3, this);
    loading->setObjectName(QStringLiteral("dayLoading"));
    m_loading = loading;
    m_layout->addWidget(loading, 0, Qt::AlignCenter);

    WorkPeriodRepository& workPeriods = m_services.workPeriods;
    workPeriods.watchDayData(this, [this](const DayData& day) {
        m_day = day;
        rebuildDay();
    });
    // A changed name redraws the cards too, because the sales card prints payment methods by name.
    workPeriods.watchNameLookup(this, [this](const NameLookup& names) {
        m_names = names;
        rebuildDay();
    });
    workPeriods.watchClosedPeriods(closedPeriodsShown, this, [this](const QList<WorkPeriod>& periods) {
        m_closed = periods;
        rebuildReports();
    });
}

// Redraws the state, drawer and sales cards from m_day and m_names, and returns early while either
// is unknown. The builders below dereference both without a check of their own, so they must be
// called from here, after this guard.
void DayPage::rebuildDay()
{
    if (!m_day || !m_names)
        return;
    if (m_loading) {
        m_loading->hide();
        m_loading->deleteLater();
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("dayScroll"));
        // The content takes the width of the viewport, so long texts wrap instead of widening the
        // page.
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget(m_scroll);
        content->setAutoFillBackground(false);
        m_column = new QVBoxLayout(content);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(16);
        const AppLocalizations l10n = AppLocalizations::of(this);
        m_panel =
            new DataPanel(l10n.pick(QStringLiteral("Geçmiş Z raporları"), QStringLiteral("Past Z reports")),
                          {}, nullptr, nullptr, true, content);
        m_panel->setObjectName(QStringLiteral("zReportsPanel"));
        // The stretch gives the panel the height left under the cards. It goes in first; the cards
        // are inserted above it later.
        m_column->addWidget(m_panel, 1);
        // Qt needs the content's layout to be in place before setWidget, or the content may not
        // show.
        m_scroll->setWidget(content);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_layout->addWidget(m_scroll);
        // Closed periods that arrived while there was no panel were only stored, so they are drawn
        // now.
        rebuildReports();
        // Earlier resize events found no panel to fit, so the current width is applied here.
        fitPanel();
    }
    QWidget* content = m_scroll->widget();
    // The new cards are built completely before the old ones are taken out, so the page has no
    // empty moment in between.
    auto* top = new QWidget(content);
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildStateCard(top));
    auto* cards =
        new ResponsiveRow({buildDrawerCard(top), buildSalesCard(top)}, {}, cardsSideBySideFrom, top);
    // The row goes by the page's width, the same measure fitPanel uses, so that cards and panel
    // change their arrangement at the same point.
    cards->followWidthOf(this);
    column->addWidget(cards);
    // The new cards take the old ones' place in the layout, and the report panel is left alone.
    // The old widget is still a child of the content after the swap, so it is hidden at once; its
    // deletion waits for the event loop, as one of its own buttons may still be handling a click.
    if (m_top) {
        m_column->replaceWidget(m_top, top);
        m_top->hide();
        m_top->deleteLater();
    } else {
        m_column->insertWidget(0, top);
    }
    m_top = top;
    // Sent last, so that a listener finds both day() and the widgets already renewed.
    emit dayShown();
}

// Replaces the whole body of the panel with one tile per closed period, or with a notice when
// there are none. Without a panel it does nothing; m_closed keeps the list until rebuildDay has
// created one.
void DayPage::rebuildReports()
{
    if (!m_panel)
        return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (m_closed.isEmpty()) {
        auto* empty = new EmptyState(
            AppIcon::reports,
            l10n.pick(QStringLiteral("Henüz Z raporu yok"), QStringLiteral("No Z reports yet")), std::nullopt,
            nullptr);
        empty->setObjectName(QStringLiteral("zReportsEmpty"));
        m_panel->setBody(empty);
        return;
    }
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const WorkPeriod& period : m_closed) {
        rows->addWidget(new ZReportHistoryTile(period, m_services.zReports, list));
        rows->addWidget(makeDivider(list));
    }
    // Keeps a short list at the top instead of spreading its rows over the panel's height.
    rows->addStretch();
    m_panel->setBody(list);
}

// The new width may have crossed the limit between the narrow and the wide arrangement.
void DayPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPanel();
}

// Switches the panel between its two ways of scrolling. With the limit of 960, a width of 959
// leaves it unbounded with no minimum height, and 960 bounds it with a minimum of 360.
void DayPage::fitPanel()
{
    if (!m_panel)
        return;
    // Wide, the list scrolls inside the panel that fills the rest of the page; narrow, the whole
    // page scrolls and the panel shows every row.
    const bool wide = width() >= cardsSideBySideFrom;
    m_panel->setBounded(wide);
    // In a low window the minimum keeps part of the list visible, and the page scrolls instead.
    // The 0 lifts it again when the page turns narrow.
    m_panel->setMinimumHeight(wide ? 360 : 0);
}

// Builds the card with the day's state and the actions. Whether m_day holds a period decides the
// icon, the title and whether "Open Day" is offered; the cash and close buttons are there in both
// cases.
QWidget* DayPage::buildStateCard(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const QLocale locale = l10n.locale();
    const AppColors& colors = AppColors::of(parent);
    QVBoxLayout* column = nullptr;
    QFrame* card = makeDayCard(parent, QStringLiteral("dayStateCard"), &column);
    auto* head = new QHBoxLayout;
    head->setSpacing(16);
    const bool open = m_day->period.has_value();
    auto* icon = new QLabel(card);
    // Rendered for the screen's pixel ratio, so that the icon stays sharp on scaled displays.
    icon->setPixmap(iconPixmap(open ? AppIcon::check : AppIcon::warning,
                               open ? colors.success : colors.warning, 32, card->devicePixelRatioF()));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    // openedAt is read only on the open branch, as there is no period to read from otherwise.
    auto* title =
        makeLabel(open ? l10n.pick(QStringLiteral("Gün açık: "), QStringLiteral("Day open since ")) +
                             formatDateTime(m_day->period->openedAt, locale)
                       : l10n.pick(QStringLiteral("Gün başı yapılmadı"), QStringLiteral("Day not opened")),
                  TextStyle::titleMedium, card, 700);
    title->setObjectName(QStringLiteral("day-status"));
    title->setWordWrap(true);
    text->addWidget(title);
    // A lastCloseAt of 0 stands for no close so far and must not be formatted as a date.
    auto* subtitle =
        makeLabel(m_day->lastCloseAt != 0
                      ? l10n.pick(QStringLiteral("Son Z raporu: "), QStringLiteral("Last Z report: ")) +
                            formatDateTime(m_day->lastCloseAt, locale)
                      : l10n.pick(QStringLiteral("Daha önce Z raporu alınmadı"),
                                  QStringLiteral("No Z report taken yet")),
                  TextStyle::bodyMedium, card);
    subtitle->setObjectName(QStringLiteral("day-last-close"));
    subtitle->setWordWrap(true);
    setMuted(subtitle);
    text->addWidget(subtitle);
    head->addLayout(text, 1);
    column->addLayout(head);
    column->addSpacing(12);

    auto* actions = new QWidget(card);
    auto* flow = new FlowLayout(actions, 8, 8);
    if (!open) {
        QPushButton* openDay =
            makeActionButton(l10n.pick(QStringLiteral("Gün Başı"), QStringLiteral("Open Day")),
                             QStringLiteral("day-open"), QStringLiteral("outlined"), actions);
        connect(openDay, &QPushButton::clicked, this, [this] {
            // The page and the services are passed as arguments, not captured: a coroutine keeps
            // copies of its parameters, whereas the captures of this temporary lambda would be
            // gone after its first suspension. The other buttons do the same.
            detachTask([](DayPage* page, DayServices services) -> QCoro::Task<void> {
                QCoro::Task<bool> opening = openDayDialog(page, services);
                (void)co_await std::move(opening);
            }(this, m_services));
        });
        flow->addWidget(openDay);
    }
    // Both cash buttons come from one table: movement type, key, Turkish label, English label. The
    // labels are plain UTF-8 literals, hence fromUtf8.
    for (const auto& [type, key, turkish, english] :
         {std::tuple{QStringLiteral("IN"), QStringLiteral("cash-in"), "Kasa giriş", "Cash in"},
          std::tuple{QStringLiteral("OUT"), QStringLiteral("cash-out"), "Kasa çıkış", "Cash out"}}) {
        QPushButton* move =
            makeActionButton(l10n.pick(QString::fromUtf8(turkish), QString::fromUtf8(english)), key,
                             QStringLiteral("outlined"), actions);
        // The type is copied into the handler because the list behind the loop no longer exists
        // when the button is clicked.
        connect(move, &QPushButton::clicked, this, [this, type = type] {
            detachTask([](DayPage* page, DayServices services, QString kind) -> QCoro::Task<void> {
                QCoro::Task<bool> moving = cashMovementDialog(page, services, kind);
                (void)co_await std::move(moving);
            }(this, m_services, type));
        });
        flow->addWidget(move);
    }
    QPushButton* close =
        makeActionButton(l10n.pick(QStringLiteral("Gün Sonu Al"), QStringLiteral("Close Day")),
                         QStringLiteral("day-close"), QStringLiteral("filled"), actions);
    connect(close, &QPushButton::clicked, this, [this] {
        // The figures on screen at the press, not those that may arrive while the panel is open.
        detachTask([](DayPage* page, DayServices services, DayData day) -> QCoro::Task<void> {
            QCoro::Task<bool> closing = closeDayDialog(page, services, std::move(day));
            (void)co_await std::move(closing);
        }(this, m_services, *m_day));
    });
    flow->addWidget(close);
    column->addWidget(actions);
    return card;
}

// Lists what went into and out of the drawer, then the expected cash, then the single movements as
// notes. The expected figure comes from drawer.expected() and is not added up from the rows here,
// so a new row does not change it.
QWidget* DayPage::buildDrawerCard(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const CashDrawer& drawer = m_day->drawer;
    const FiguresCard figures(parent, QStringLiteral("dayDrawerCard"),
                              l10n.pick(QStringLiteral("Kasa"), QStringLiteral("Cash drawer")));
    QFrame* card = figures.card;
    QVBoxLayout* column = figures.column;
    figures.row(l10n.pick(QStringLiteral("Açılış kasası"), QStringLiteral("Opening cash")),
                money.formatMoney(drawer.opening));
    figures.row(l10n.pick(QStringLiteral("Nakit satış"), QStringLiteral("Cash sales")),
                money.formatMoney(drawer.sales));
    // Left out unless the amount is above zero; shown with a minus, like the cash taken out.
    if (drawer.foreignStore.amountMinor() > 0)
        figures.row(l10n.pick(QStringLiteral("Dövizle alınan (karşılığı)"),
                              QStringLiteral("Received in foreign cash (equivalent)")),
                    QStringLiteral("-") + money.formatMoney(drawer.foreignStore));
    figures.row(l10n.pick(QStringLiteral("Nakit tahsilat"), QStringLiteral("Cash collections")),
                money.formatMoney(drawer.collections));
    figures.row(l10n.pick(QStringLiteral("Kasa giriş"), QStringLiteral("Cash in")),
                money.formatMoney(drawer.cashIn));
    // The minus is text put before the formatted amount, so cashOut is taken to be a positive
    // figure.
    figures.row(l10n.pick(QStringLiteral("Kasa çıkış"), QStringLiteral("Cash out")),
                QStringLiteral("-") + money.formatMoney(drawer.cashOut));
    column->addSpacing(6);
    column->addWidget(makeDivider(card));
    column->addSpacing(6);
    figures.row(l10n.pick(QStringLiteral("Beklenen nakit"), QStringLiteral("Expected cash")),
                money.formatMoney(drawer.expected()), true, QStringLiteral("expected-cash"));
    // One row per foreign currency, formatted in that currency and not converted. The code ends
    // the key: USD gives "expected-foreign-USD".
    for (const auto& [code, amount] : drawer.foreignCash)
        figures.row(l10n.pick(QStringLiteral("Beklenen "), QStringLiteral("Expected ")) + code,
                    MoneyFormatter::forCurrency(l10n.locale(), code).formatMoney(amount), true,
                    QStringLiteral("expected-foreign-") + code);
    for (const CashMovement& movement : m_day->movements) {
        // The opening cash already has its own row at the top of the card.
        if (movement.type == QStringLiteral("OPENING_FLOAT"))
            continue;
        // "IN" gets a plus and each other type a minus, so a new kind of incoming movement would
        // need its own case here.
        QString line =
            (movement.type == QStringLiteral("IN") ? QStringLiteral("+") : QStringLiteral("\u2212")) +
            QLatin1Char(' ') + money.formatMoney(Money(movement.amount));
        // An empty reason counts as none, which avoids a dangling separator.
        if (movement.reason && !movement.reason->isEmpty())
            line += QStringLiteral(" · ") + *movement.reason;
        auto* note = makeLabel(line, TextStyle::bodySmall, card);
        note->setObjectName(QStringLiteral("day-movement"));
        note->setWordWrap(true);
        setMuted(note);
        column->addWidget(note);
    }
    // Holds the rows at the top when the card is taller than its content, as it can be beside a
    // longer sales card.
    column->addStretch();
    return card;
}

// Shows the sales figures from m_day->summary, with the ids of payment methods turned into names
// through m_names. The sections for platforms, late arrivals and open tickets appear only when
// there is something to tell.
QWidget* DayPage::buildSalesCard(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const SalesSummary& summary = m_day->summary;
    const FiguresCard figures(parent, QStringLiteral("daySalesCard"),
                              l10n.pick(QStringLiteral("Gün satışları"), QStringLiteral("Today's sales")));
    QFrame* card = figures.card;
    QVBoxLayout* column = figures.column;
    figures.row(l10n.pick(QStringLiteral("Ciro"), QStringLiteral("Revenue")),
                money.formatMoney(summary.revenue), true);
    figures.row(l10n.pick(QStringLiteral("Adisyon"), QStringLiteral("Tickets")),
                QString::number(summary.tickets));
    for (const auto& [methodId, total] : summary.paymentsByMethod)
        figures.row(NameLookup::nameOr(m_names->methodNames, methodId), money.formatMoney(total));
    // The prefix tells a collection from a sale paid by the same method, which may already have a
    // row above: "Collection: Cash" beside "Cash".
    for (const auto& [methodId, total] : summary.collectionsByMethod)
        figures.row(l10n.pick(QStringLiteral("Tahsilat"), QStringLiteral("Collection")) +
                        QStringLiteral(": ") + NameLookup::nameOr(m_names->methodNames, methodId),
                    money.formatMoney(total));
    if (!summary.platforms.isEmpty()) {
        column->addWidget(new SectionHeader(
            l10n.pick(QStringLiteral("Online platformlar"), QStringLiteral("Online platforms")), card));
        for (const PlatformSales& platform : summary.platforms) {
            // With 12 tickets, 14 received and 2 refused, the label reads "Name (12 tickets · 14
            // received · 2 rejected/cancelled)".
            figures.row(platform.name + QStringLiteral(" (") + QString::number(platform.tickets) +
                            l10n.pick(QStringLiteral(" adisyon"), QStringLiteral(" tickets")) +
                            QStringLiteral(" · ") + QString::number(platform.received) +
                            l10n.pick(QStringLiteral(" gelen · "), QStringLiteral(" received · ")) +
                            QString::number(platform.refused) +
                            l10n.pick(QStringLiteral(" red/iptal"), QStringLiteral(" rejected/cancelled")) +
                            QLatin1Char(')'),
                        money.formatMoney(platform.revenue));
        }
    }
    if (!summary.late.isEmpty()) {
        // Rows of days already closed that reached this device after their close: counted here,
        // and named so that the day's own sales can be told from them.
        column->addSpacing(8);
        // Each arg call fills the lowest marker left, so the ticket count must come before the
        // revenue.
        auto* late = makeLabel(l10n.pick(QStringLiteral("Önceki günlerden geç gelen: %1 adisyon · %2"),
                                         QStringLiteral("Arrived late from earlier days: %1 tickets · %2"))
                                   .arg(summary.late.tickets)
                                   .arg(money.formatMoney(summary.late.revenue)),
                               TextStyle::bodySmall, card);
        late->setObjectName(QStringLiteral("day-late"));
        late->setWordWrap(true);
        setMuted(late);
        column->addWidget(late);
    }
    // Only informs: the close button on the state card does not depend on this count.
    if (m_day->openTicketCount > 0) {
        column->addSpacing(12);
        auto* warning =
            makeLabel(openTicketsWarning(card, m_day->openTicketCount), TextStyle::bodyMedium, card, 600);
        warning->setObjectName(QStringLiteral("open-tickets-warning"));
        warning->setWordWrap(true);
        setTextColor(warning, AppTheme::of(card).error());
        column->addWidget(warning);
    }
    column->addStretch();
    return card;
}
