/*
 * Shows today's sales as a page of cards and charts that is thrown away and built anew when its
 * figures change. Two watches, one for the sales comparison and one for the open tickets, store
 * what they deliver in members and call rebuild, which shows a busy indicator until isComplete()
 * holds and then calls the build methods in page order. Those methods read the members directly
 * and dereference m_today and m_names unchecked, so they may run only once the figures are there.
 * A resize rebuilds the page only when the number of tile columns changes.
 */
#include "reports/ui/ReportsDashboard.h"

#include "core/money/MoneyFormatter.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "payments/WorkPeriodRepository.h"
#include "pos/FloorRepository.h"
#include "printing/ui/PrintActions.h"
#include "reports/DashboardFigures.h"
#include "reports/ExportTables.h"
#include "reports/ReportRange.h"
#include "reports/ui/DashboardDayCloseCard.h"
#include "reports/ui/ResponsiveRow.h"
#include "reports/ui/TopSellerRow.h"
#include "shell/AppLocalizations.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/ColourDot.h"
#include "shell/ui/FlatScrollBar.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// QColor ignores the alpha part of a plain RGB number, so these six-digit values are opaque. Blue
// is shared by the revenue tile, the delivery and online line and today's bars.
const QColor blue(0x197FE6);
// The ring's slices and the lines below it both pick a colour with index % 7, which is how a line
// matches its slice. That 7 is the length of this array and has to change with it; the eighth
// method gets the first colour again.
const QColor chartPalette[] = {QColor(0x197FE6), QColor(0x7367F0), QColor(0xF59E0B), QColor(0x16A34A),
                               QColor(0xEA580C), QColor(0x0EA5E9), QColor(0xDB2777)};

// Returns the card and hands out its layout through column, which must not be null. The layout
// belongs to the card, so callers only fill it and never delete it.
QFrame* makeCard(const QString& key, QWidget* parent, QVBoxLayout** column)
{
    auto* card = new QFrame(parent);
    card->setObjectName(key);
    card->setProperty("card", true);
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(20, 16, 20, 16);
    (*column)->setSpacing(12);
    return card;
}

// Gives a badge its text in the full colour on a 12 % tint of the same colour. The fill is written
// as #AARRGGBB because the plain colour name would drop the alpha and hide the text on a solid
// ground.
QString tinted(const QColor& colour)
{
    QColor fill = colour;
    fill.setAlphaF(0.12);
    return QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px;")
        .arg(colour.name(), fill.name(QColor::HexArgb));
}

// The widths switch at exactly 600 and 1280: 599 gives one column, 600 to 1279 two, 1280 four.
// Three is left out, as it would put the fourth tile alone on a second line.
int tileColumns(int width) { return width >= 1280 ? 4 : (width >= 600 ? 2 : 1); }

// The key may be empty for a line that needs no object name, as the platform boxes do.
QLabel* mutedLine(const QString& text, const QString& key, QWidget* parent)
{
    QLabel* label = makeLabel(text, TextStyle::bodySmall, parent);
    label->setObjectName(key);
    label->setWordWrap(true);
    setMuted(label);
    return label;
}

QLabel* emptyLine(const AppLocalizations& l10n, const QString& key, QWidget* parent)
{
    QLabel* label = mutedLine(
        l10n.pick(QStringLiteral("Bu aralıkta satış yok"), QStringLiteral("No sales in this range")), key,
        parent);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, 24, 0, 24);
    return label;
}

} // namespace

// Binds the dashboard's needs to the app's container, so that the widget itself knows only
// functions, the work period source and a clock.
DashboardServices DashboardServices::from(ProviderContainer& container)
{
    auto floor = std::make_shared<FloorRepository>(container.read(appDatabaseProvider),
                                                   container.read(writeContextProvider));
    // The watch function holds a share of the floor repository, which keeps it alive for as long
    // as any copy of the function exists.
    return {container.read(workPeriodRepositoryProvider),
            [floor](QObject* receiver, std::function<void(const QList<ActiveTicketView>&)> onTickets) {
                // The receiver goes along with the callback; the dashboard passes itself here.
                return floor->watchActiveTickets(receiver, std::move(onTickets));
            },
            [&printing = container.read(printingServicesProvider)](QWidget* context, SalesSummary summary,
                                                                   qint64 from, qint64 to) {
                // The printing services are captured by reference, so this function must not be
                // called after the container has let go of them.
                return printSalesSummary(context, printing, std::move(summary), from, to);
            },
            SystemClock::shared()};
}

ReportsDashboard::ReportsDashboard(DashboardServices services,
                                   std::function<void()> onOpenDayEnd,
                                   QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_onOpenDayEnd(std::move(onOpenDayEnd))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("reportsDashboard"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    const qint64 now = m_services.clock->nowMs();
    // The range is kept because a print job needs the same bounds the figures were asked for.
    m_todayRange = dayRangeOf(now);
    // Today, yesterday and the names arrive in one delivery and are all stored before the rebuild,
    // so a page never mixes the figures of two deliveries.
    m_services.days.watchSalesComparison(m_todayRange, dayRangeOf(now - 86'400'000), this,
                                         [this](const SalesComparison& figures) {
                                             m_today = figures.current;
                                             m_yesterday = figures.previous;
                                             m_names = figures.names;
                                             rebuild();
                                         });
    m_services.watchActiveTickets(this, [this](const QList<ActiveTicketView>& open) {
        m_open = open;
        // An empty list is a valid answer, meaning no open tickets, so its arrival is recorded in
        // a flag of its own.
        m_openLoaded = true;
        rebuild();
    });
    // Puts up the busy indicator when the watches have not delivered yet. It comes after m_layout
    // and the services are set, as rebuild relies on them.
    rebuild();
}

void ReportsDashboard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Compares with the columns buildTiles last used: going from 1300 to 1270 changes four to two
    // and rebuilds, while 1270 to 900 stays at two and leaves the stretching to the layouts.
    // Before the figures are complete there is no tile grid to correct.
    if (isComplete() && tileColumns(event->size().width()) != m_builtColumns)
        rebuild();
}

// Replaces m_content with either the busy indicator or the full page. The content's object name
// tells which of the two is up, so there is no separate state to keep in step.
void ReportsDashboard::rebuild()
{
    // The page is built once everything it shows has arrived, not once per figure: each build
    // makes two charts.
    const bool waiting = m_content && m_content->objectName() == QStringLiteral("dashboardLoading");
    // One of the deliveries is still due and the indicator is already showing, so it is left
    // running rather than restarted.
    if (!isComplete() && waiting)
        return;
    // Hiding takes the old content out of the layout at once, so the two pages never share the
    // space. The deletion waits for the event loop, which lets a handler of a widget on the old
    // page finish before that widget goes.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    if (!isComplete()) {
        auto* loading = new BusyIndicator(36, 3, this);
        loading->setObjectName(QStringLiteral("dashboardLoading"));
        m_content = loading;
        m_layout->addWidget(loading, 1, Qt::AlignCenter);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The platform style's bars with their arrows cost more to paint than the rest of the page.
    scroll->setVerticalScrollBar(new FlatScrollBar(Qt::Vertical, scroll));
    // The page is taller than the window at every width: a bar that is always there keeps the
    // content's width, so the cards and charts are laid out once rather than again when it appears.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBar(new FlatScrollBar(Qt::Horizontal, scroll));
    // Every widget is made in its final parent: under the style sheet, moving a built widget to
    // another parent restyles it with everything inside it.
    auto* content = new QWidget;
    // The content is still empty when the scroll area takes it over, so nothing has to be moved
    // along with it; the cards are added only afterwards.
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);
    column->addWidget(buildTiles(content));
    column->addWidget(buildChannels(content));
    auto* charts = new ResponsiveRow({2, 1}, 1280, content);
    // The cards take the row itself as parent, not the content, because the row is where they will
    // stay. The same goes for the closing row below.
    charts->setChildren({buildHourly(charts), buildPayments(charts)});
    column->addWidget(charts);
    auto* closing = new ResponsiveRow({1, 1}, 1280, content);
    closing->setChildren({buildTopSellers(closing), new DashboardDayCloseCard(m_onOpenDayEnd, closing)});
    column->addWidget(closing);
    column->addStretch();
    m_content = scroll;
    m_layout->addWidget(scroll, 1);
}

// Describes the four tiles in a table first, then turns each entry into a card in one loop.
// Revenue, tickets and average are compared with yesterday; the open tickets are a live state and
// have no comparison.
QWidget* ReportsDashboard::buildTiles(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const AppTheme theme = AppTheme::of(parent);
    const SalesSummary& t = *m_today;
    const std::optional<SalesSummary>& y = m_yesterday;
    // The open amount is summed from the live ticket list, not taken from the day's summary, so it
    // changes as soon as that watch delivers.
    Money open;
    for (const ActiveTicketView& ticket : m_open)
        open = open + Money(ticket.ticket.total);
    // Both optional parts decide about a widget: without a change the tile has no badge, without a
    // caption nothing follows the value.
    struct Tile
    {
        QString key;
        QColor accent;
        QString label;
        QString value;
        std::optional<double> change;
        std::optional<QString> caption;
    };
    // The order counts: the tiles fill the grid from left to right, and the open tickets must stay
    // fourth to land in the wide column. When yesterday has no summary, percentChange is given no
    // value to compare with rather than a zero.
    const Tile tiles[] = {
        {QStringLiteral("kpi-revenue"), blue, l10n.pick(QStringLiteral("Ciro"), QStringLiteral("Revenue")),
         money.formatMoney(t.revenue),
         percentChange(t.revenue.amountMinor(),
                       y ? std::optional<qint64>(y->revenue.amountMinor()) : std::nullopt),
         std::nullopt},
        {QStringLiteral("kpi-tickets"), QColor(0xEA580C),
         l10n.pick(QStringLiteral("Adisyon"), QStringLiteral("Tickets")), QString::number(t.tickets),
         percentChange(t.tickets, y ? std::optional<qint64>(y->tickets) : std::nullopt), std::nullopt},
        {QStringLiteral("kpi-average"), QColor(0x7367F0),
         l10n.pick(QStringLiteral("Ortalama adisyon"), QStringLiteral("Average ticket")),
         money.formatMoney(t.averageTicket()),
         percentChange(t.averageTicket().amountMinor(),
                       y ? std::optional<qint64>(y->averageTicket().amountMinor()) : std::nullopt),
         std::nullopt},
        {QStringLiteral("kpi-open"), QColor(0x16A34A),
         l10n.pick(QStringLiteral("Açık adisyon"), QStringLiteral("Open tickets")), money.formatMoney(open),
         std::nullopt,
         QString::number(m_open.size()) +
             l10n.pick(QStringLiteral(" açık adisyon"), QStringLiteral(" open tickets"))},
    };
    // Measured on the dashboard, since the parent is new and has not been laid out yet. The result
    // is stored for resizeEvent, which would otherwise compare with a stale count.
    const int columns = tileColumns(width());
    m_builtColumns = columns;
    auto* holder = new QWidget(parent);
    // The columns share the width; with four in a line the open-ticket tile takes 1.6 shares.
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(16);
    // Stretch factors are whole numbers, so 1.6 to 1 is written as 16 to 10. With 1232 pixels left
    // after the gaps, the 46 shares give about 268 to each of the first three and 429 to the last.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, columns == 4 && c == 3 ? 16 : 10);
    for (int i = 0; i < 4; ++i) {
        const Tile& tile = tiles[i];
        QVBoxLayout* column = nullptr;
        QFrame* card = makeCard(tile.key, holder, &column);
        auto* top = new QHBoxLayout;
        QColor tint = tile.accent;
        tint.setAlphaF(0.12);
        top->addWidget(new ColourDot(QSize(28, 28), 10, tint, card));
        top->addStretch();
        if (tile.change) {
            // An unchanged figure counts as good: a change of exactly 0 gets the success colour,
            // and only a fall gets the error colour.
            const QColor colour = *tile.change >= 0 ? theme.colors().success : theme.error();
            QLabel* badge = makeLabel(changeText(*tile.change), TextStyle::labelMedium, card, 700);
            badge->setObjectName(tile.key + QStringLiteral("-change"));
            badge->setStyleSheet(tinted(colour));
            top->addWidget(badge);
        }
        column->addLayout(top);
        QLabel* label = makeLabel(tile.label, TextStyle::labelLarge, card);
        setMuted(label);
        column->addWidget(label);
        QString valueText = tile.value;
        QLabel* value = makeLabel(valueText, TextStyle::headlineSmall, card, 800);
        value->setObjectName(tile.key + QStringLiteral("-value"));
        auto* line = new QHBoxLayout;
        line->addWidget(value);
        if (tile.caption) {
            QLabel* caption = makeLabel(QStringLiteral(" / ") + *tile.caption, TextStyle::bodyMedium, card);
            setMuted(caption);
            line->addWidget(caption, 0, Qt::AlignBottom);
        }
        line->addStretch();
        column->addLayout(line);
        // Fills row by row: with two columns, tile 2 goes to row 1, column 0; with one column the
        // row is the tile's own index.
        grid->addWidget(card, i / columns, i % columns);
    }
    return holder;
}

// Goes from the whole to the parts: the header with the outgoing total and the print button, one
// tile for each channel, the online orders, and the platforms if there are any.
QWidget* ReportsDashboard::buildChannels(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const AppLanguage language = l10n.isTurkish() ? AppLanguage::tr : AppLanguage::en;
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const AppTheme theme = AppTheme::of(parent);
    const SalesSummary& t = *m_today;
    QVBoxLayout* column = nullptr;
    QFrame* card = makeCard(QStringLiteral("dashboard-channels"), parent, &column);
    auto* header = new QHBoxLayout;
    header->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Bugün kanallara göre"), QStringLiteral("Today by channel")),
                  TextStyle::titleMedium, card));
    header->addStretch();
    // Both counts are shown next to their sum: 3 deliveries and 2 online orders read "Delivery +
    // online: 5 (3 delivery · 2 online)".
    const qint64 delivery = t.channel(SalesChannel::delivery).tickets;
    const qint64 online = t.channel(SalesChannel::online).tickets;
    QLabel* outgoing =
        makeLabel(l10n.pick(QStringLiteral("Paket + online"), QStringLiteral("Delivery + online")) +
                      QStringLiteral(": %1 (%2").arg(delivery + online).arg(delivery) +
                      l10n.pick(QStringLiteral(" paket · "), QStringLiteral(" delivery · ")) +
                      QString::number(online) + QStringLiteral(" online)"),
                  TextStyle::bodyMedium, card);
    outgoing->setObjectName(QStringLiteral("dashboard-outgoing"));
    outgoing->setStyleSheet(QStringLiteral("color: %1").arg(blue.name()));
    header->addWidget(outgoing);
    // The figures are fetched at the press, not copied when the button is made, so the job carries
    // what the dashboard holds at that moment. The QPointer covers a function that outlives the
    // dashboard: it then returns nothing and no job starts.
    header->addWidget(makePrintSummaryButton(
        QStringLiteral("dashboard-print-sales"),
        [view = QPointer<ReportsDashboard>(this)]() -> std::optional<std::pair<SalesSummary, SummaryRange>> {
            if (!view || !view->m_today)
                return std::nullopt;
            return std::make_pair(*view->m_today, view->m_todayRange);
        },
        m_services.printSummary, card));
    column->addLayout(header);
    auto* tiles = new QWidget(card);
    auto* flow = new FlowLayout(tiles, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    // The list is fixed, so the four tiles keep their places and a channel without sales still
    // shows.
    for (SalesChannel channel :
         {SalesChannel::dineIn, SalesChannel::takeaway, SalesChannel::delivery, SalesChannel::online}) {
        auto* tile = new QFrame(tiles);
        tile->setObjectName(QStringLiteral("channel-") + enumCode(channel));
        // The rule names this one frame because QLabel is itself a QFrame: without the name, the
        // labels inside would get the background and the round corners too.
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                                .arg(tile->objectName(), theme.colors().subtleSurface.name()));
        tile->setMinimumWidth(140);
        auto* box = new QVBoxLayout(tile);
        box->setContentsMargins(14, 12, 14, 12);
        box->addWidget(makeLabel(salesChannelName(channel, language), TextStyle::labelLarge, tile));
        box->addWidget(
            makeLabel(QString::number(t.channel(channel).tickets), TextStyle::titleLarge, tile, 800));
        QLabel* amount = makeLabel(money.formatMoney(t.channel(channel).amount), TextStyle::bodySmall, tile);
        setMuted(amount);
        box->addWidget(amount);
        flow->addWidget(tile);
    }
    column->addWidget(tiles);
    // Received and refused orders are counts of their own and are shown even when both are zero.
    column->addWidget(
        mutedLine(QString::number(t.onlineReceived) +
                      l10n.pick(QStringLiteral(" online sipariş geldi · "),
                                QStringLiteral(" online orders received · ")) +
                      QString::number(t.onlineRefused) +
                      l10n.pick(QStringLiteral(" reddedildi/iptal"), QStringLiteral(" rejected/cancelled")),
                  QStringLiteral("dashboard-online-summary"), card));
    // Without platforms the whole block is left out, so no empty holder adds spacing to the card.
    if (!t.platforms.isEmpty()) {
        auto* platforms = new QWidget(card);
        auto* wrap = new FlowLayout(platforms, 12, 12);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const PlatformSales& p : t.platforms) {
            auto* box = new QFrame(platforms);
            box->setObjectName(QStringLiteral("platform-") + p.name);
            box->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; border-radius: 10px; }")
                                   .arg(theme.outlineVariant().name()));
            auto* lines = new QVBoxLayout(box);
            lines->addWidget(makeLabel(p.name + QStringLiteral(" · ") + money.formatMoney(p.revenue),
                                       TextStyle::labelLarge, box, 700));
            lines->addWidget(
                mutedLine(QString::number(p.tickets) +
                              l10n.pick(QStringLiteral(" adisyon"), QStringLiteral(" tickets")) +
                              QStringLiteral(" · ") + QString::number(p.received) +
                              l10n.pick(QStringLiteral(" gelen · "), QStringLiteral(" received · ")) +
                              QString::number(p.refused) +
                              l10n.pick(QStringLiteral(" red/iptal"), QStringLiteral(" rejected/cancelled")),
                          QString(), box));
            wrap->addWidget(box);
        }
        column->addWidget(platforms);
    }
    return card;
}

// Draws two bars per hour, yesterday's and today's, on one shared scale. The legend is built by
// hand in the header, and the chart's own is hidden.
QWidget* ReportsDashboard::buildHourly(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const AppTheme theme = AppTheme::of(parent);
    QVBoxLayout* column = nullptr;
    QFrame* card = makeCard(QStringLiteral("dashboard-hourly"), parent, &column);
    // The same fixed height as the payments card, so that the two match when they stand side by
    // side.
    card->setFixedHeight(360);
    auto* header = new QHBoxLayout;
    header->addWidget(makeLabel(l10n.pick(QStringLiteral("Saatlik satış"), QStringLiteral("Hourly sales")),
                                TextStyle::titleMedium, card));
    header->addStretch();
    for (const auto& [colour, text] :
         {std::pair{blue, l10n.pick(QStringLiteral("Bugün"), QStringLiteral("Today"))},
          std::pair{theme.outlineVariant(), l10n.pick(QStringLiteral("Dün"), QStringLiteral("Yesterday"))}}) {
        header->addWidget(new ColourDot(QSize(8, 8), 4, colour, card));
        QLabel* label = makeLabel(text, TextStyle::labelSmall, card);
        setMuted(label);
        header->addWidget(label);
    }
    column->addLayout(header);

    // Both ends are included in the loop below, and both are used as indexes into the hourly
    // arrays, so they must stay within those.
    const auto [first, last] = chartHours(*m_today, m_yesterday);
    auto* yesterday = new QBarSet(l10n.pick(QStringLiteral("Dün"), QStringLiteral("Yesterday")));
    auto* today = new QBarSet(l10n.pick(QStringLiteral("Bugün"), QStringLiteral("Today")));
    yesterday->setColor(theme.outlineVariant());
    today->setColor(blue);
    QStringList hours;
    // Each pass adds one value to both sets and one label to the axis. The three must keep the
    // same length, because bars and labels are matched by position. Without a summary for
    // yesterday its bars are 0 rather than missing, and amounts go from minor units to whole ones,
    // 12550 becoming 125.5.
    for (int hour = first; hour <= last; ++hour) {
        *yesterday << (m_yesterday ? double(m_yesterday->hourly[size_t(hour)].amountMinor()) / 100.0 : 0.0);
        *today << double(m_today->hourly[size_t(hour)].amountMinor()) / 100.0;
        // Only even hours are labelled, 8 as "08:00". The axis drops repeated categories, so an
        // odd hour gets as many blanks as its number: 9 and 11 both look empty but stay distinct,
        // and the bars after them keep their places.
        hours << (hour % 2 == 0 ? QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'))
                                : QString(hour, QLatin1Char(' ')));
    }
    auto* series = new QBarSeries;
    // The order of the sets is their order within each hour: yesterday first, today beside it.
    series->append(yesterday);
    series->append(today);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* x = new QBarCategoryAxis;
    x->append(hours);
    x->setGridLineVisible(false);
    // The hours fit: measuring shorter forms of every label at each layout (the first one at the
    // view's default size) was most of the chart's cost.
    x->setTruncateLabels(false);
    x->setLabelsColor(theme.colors().muted);
    auto* y = new QValueAxis;
    // The top is worked out from both days, so a higher bar of yesterday is not cut off.
    y->setRange(0, chartScaleTop(*m_today, m_yesterday));
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setGridLineColor(theme.outlineVariant());
    y->setLabelsColor(theme.colors().muted);
    y->setTruncateLabels(false);
    // An axis must belong to the chart before a series can be attached to it, so both are added
    // first.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The view takes over the chart, which owns its series and axes; deleting the card frees them
    // all.
    auto* view = new QChartView(chart, card);
    view->setObjectName(QStringLiteral("dashboard-hourly-chart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    column->addWidget(view, 1);
    return card;
}

// Shows the methods as a ring, largest first, with the total in its middle and a list of shares
// below. Ring and list walk the same sorted copy, so position i means the same method in both.
QWidget* ReportsDashboard::buildPayments(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    QVBoxLayout* column = nullptr;
    QFrame* card = makeCard(QStringLiteral("dashboard-payments"), parent, &column);
    card->setFixedHeight(360);
    column->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Ödeme yöntemleri"), QStringLiteral("Payment methods")),
                  TextStyle::titleMedium, card));
    // Sorted as a copy, so the summary that is also handed to printing keeps its order. The stable
    // sort leaves methods with equal amounts in the order they came.
    MoneyByKey methods = m_today->paymentsByMethod;
    std::stable_sort(methods.begin(), methods.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const Money total = m_today->paymentsTotal();
    // A zero total ends here: there would be no ring to draw, and the shares below divide by it.
    if (total.isZero()) {
        column->addWidget(emptyLine(l10n, QStringLiteral("dashboard-payments-empty"), card), 1);
        return card;
    }
    auto* ring = new QPieSeries;
    ring->setHoleSize(0.55);
    for (qsizetype i = 0; i < methods.size(); ++i) {
        // Minor units are fine here, as a slice's angle depends only on its part of the sum.
        QPieSlice* slice = ring->append(NameLookup::nameOr(m_names->methodNames, methods[i].first),
                                        double(methods[i].second.amountMinor()));
        slice->setColor(chartPalette[i % 7]);
        slice->setBorderWidth(2);
    }
    auto* chart = new QChart;
    chart->addSeries(ring);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart, card);
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    // A layout set on the chart view lays the two labels over the chart, and the stretches above
    // and below centre them in the ring's hole.
    auto* middle = new QVBoxLayout(view);
    QLabel* totalLabel =
        makeLabel(l10n.pick(QStringLiteral("TOPLAM"), QStringLiteral("TOTAL")), TextStyle::labelSmall, view);
    setMuted(totalLabel);
    totalLabel->setAlignment(Qt::AlignCenter);
    QLabel* totalValue = makeLabel(money.formatMoneyCompact(total), TextStyle::titleMedium, view, 800);
    totalValue->setAlignment(Qt::AlignCenter);
    middle->addStretch();
    middle->addWidget(totalLabel);
    middle->addWidget(totalValue);
    middle->addStretch();
    column->addWidget(view, 1);
    // The list stops after eight lines, while the ring still has a slice for every method.
    for (qsizetype i = 0; i < methods.size() && i < 8; ++i) {
        auto* line = new QHBoxLayout;
        line->addWidget(new ColourDot(QSize(8, 8), 4, chartPalette[i % 7], card));
        line->addWidget(
            makeLabel(NameLookup::nameOr(m_names->methodNames, methods[i].first), TextStyle::bodySmall, card),
            1);
        // Whole-number rounding to the nearest percent, halves up: 1250 of 10000 gives (250000 +
        // 10000) / 20000 = 13. Each share is rounded by itself, so three equal parts show 33 each
        // and add up to 99.
        const qint64 share =
            (methods[i].second.amountMinor() * 100 * 2 + total.amountMinor()) / (2 * total.amountMinor());
        line->addWidget(
            makeLabel(QLatin1Char('%') + QString::number(share), TextStyle::bodySmall, card, 700));
        column->addLayout(line);
    }
    return card;
}

// Lists the first ten products as they stand in the summary. Nothing is sorted here, so the ranks
// are right only as long as the summary delivers its products best seller first.
QWidget* ReportsDashboard::buildTopSellers(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const AppTheme theme = AppTheme::of(parent);
    QVBoxLayout* column = nullptr;
    QFrame* card = makeCard(QStringLiteral("dashboard-top"), parent, &column);
    column->addWidget(makeLabel(l10n.pick(QStringLiteral("En çok satanlar"), QStringLiteral("Top sellers")),
                                TextStyle::titleMedium, card));
    // A day without sales gets the same line of text as the payments card, under a name of its
    // own.
    if (m_today->products.isEmpty()) {
        column->addWidget(emptyLine(l10n, QStringLiteral("dashboard-top-empty"), card));
        return card;
    }
    for (qsizetype i = 0; i < m_today->products.size() && i < 10; ++i) {
        const ItemSales& item = m_today->products[i];
        // Ranks start at 1 while the index starts at 0.
        auto* row = new TopSellerRow(int(i + 1), item.name,
                                     item.quantity.toString() +
                                         l10n.pick(QStringLiteral(" adet"), QStringLiteral(" sold")),
                                     money.formatMoney(item.amount), theme.colors().subtleSurface, card);
        row->setObjectName(QStringLiteral("top-") + item.name);
        column->addWidget(row);
    }
    return card;
}
