/*
 * Runs the restaurant floor page: a header with search, section tabs, status chips and a scrolling
 * body that shows either table tiles or takeaway tickets. Live queries write their rows into
 * `m_inputs`, the user's choices go into `m_filters`, and both lead to `rebuild()`, which derives
 * `m_plan` from them and hands it to the tabs, the chips and the body. Until each watched input
 * has answered once, a short timer decides whether to show a partial floor; later changes are
 * gathered into one rebuild per turn of the event loop. Taps read the current `m_plan` and end in
 * `go()`, which announces the location and then asks the router for it.
 */
#include "pos/ui/TablesScreen.h"

#include "core/enums/DeviceMode.h"
#include "data/LiveQuery.h"
#include "pos/FloorRepository.h"
#include "pos/FloorStatus.h"
#include "pos/ReservationRepository.h"
#include "pos/ui/FloorDialogs.h"
#include "pos/ui/FloorGrid.h"
#include "pos/ui/TableStatusFilters.h"
#include "pos/ui/TableTileFace.h"
#include "pos/ui/TakeawayCard.h"
#include "pos/ui/TileGrid.h"
#include "shell/AppLocalizations.h"
#include "shell/ClockTick.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipStrip.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlatScrollBar.h"
#include "shell/ui/FloorPanels.h"
#include "shell/ui/SideScroller.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The content widget is resized with the viewport, so what is laid out inside follows the width of
// the page. The viewport paints no background of its own, which lets the page behind it show.
QScrollArea* bareScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // The platform style's bars were a fifth of painting the floor.
    scroll->setVerticalScrollBar(new FlatScrollBar(Qt::Vertical, scroll));
    scroll->setHorizontalScrollBar(new FlatScrollBar(Qt::Horizontal, scroll));
    return scroll;
}

} // namespace

// Gives "/tables/t1" without guests and "/tables/t1?guests=4" with four. Callers that append
// "?ticket=" must use the form without guests, or the path would hold two question marks.
QString TablesScreen::tablePath(const QString& tableId, std::optional<int> guests)
{
    QString path = QStringLiteral("/tables/") + tableId;
    if (guests)
        path += QStringLiteral("?guests=") + QString::number(*guests);
    return path;
}

// The services are moved into members first because the watches and their callbacks read
// `m_floor`, `m_reservations` and `m_clock`. The callbacks can lead to `rebuild()`, which uses the
// tabs, chips and grid made further down, so they count on being called after the constructor has
// finished. `this` is passed with each watch and connection as the receiver.
TablesScreen::TablesScreen(TablesScreenServices services, QWidget* parent)
    : QWidget(parent)
    , m_floor(std::move(services.floor))
    , m_reservations(std::move(services.reservations))
    , m_clock(std::move(services.clock))
    , m_waiter(services.device.deviceMode() == DeviceMode::waiter)
{
    setObjectName(QStringLiteral("tables-screen"));
    // Limits the wait for slow inputs: when 300 ms pass before the set is complete, the floor is
    // built from what has arrived. It fires once per start, and `arrived()` starts it again for a
    // later answer while inputs are still outstanding.
    m_loadingTimeout.setSingleShot(true);
    m_loadingTimeout.setInterval(300);
    connect(&m_loadingTimeout, &QTimer::timeout, this, &TablesScreen::scheduleRebuild);
    // A live query's first run goes to the database worker as it is made: made before the page
    // is built, the floor's reads run while it is built.
    m_floor->watchSections(this, [this](const QList<Section>& sections) {
        m_inputs.sections = sections;
        arrived(sectionsInput);
    });
    m_floor->watchTables(this, [this](const QList<DiningTable>& tables) {
        m_inputs.tables = tables;
        arrived(tablesInput);
    });
    m_floor->watchActiveTickets(this, [this](const QList<ActiveTicketView>& views) {
        // The list is replaced as a whole, so a closed ticket disappears with the next answer.
        // Only the ticket of each view is kept; the plan is built from tickets alone.
        m_inputs.activeTickets.clear();
        m_inputs.activeTickets.reserve(views.size());
        for (const ActiveTicketView& view : views)
            m_inputs.activeTickets.append(view.ticket);
        arrived(ticketsInput);
    });
    m_reservations->watchBookedWithTable(this, [this](const QList<Reservation>& rows) {
        // The rows are kept as well as the marks derived from them, because which tables count as
        // reserved depends on the current time. The minute tick can then work the marks out again
        // without a new query.
        m_booked = rows;
        m_inputs.reservedTables = reservedTablesAt(m_booked, m_clock->nowMs());
        arrived(reservationsInput);
    });
    m_floor->watchAskGuestCount(this, [this](bool ask) {
        // This setting works in two places: it is passed to the tiles as `showGuests`, and it
        // decides in `tapFlow()` whether a free table asks for the number of guests.
        m_askGuests = ask;
        arrived(settingInput);
    });
    // The minute tick redraws elapsed times and reserved marks from the rows already held.
    connect(&services.minuteTick, &ClockTick::ticked, this, [this] {
        m_inputs.reservedTables = reservedTablesAt(m_booked, m_clock->nowMs());
        scheduleRebuild();
    });
    // The floor takes the width a side panel (the online orders) leaves at its right.
    m_sideBySide = new QHBoxLayout(this);
    m_sideBySide->setContentsMargins(0, 0, 0, 0);
    m_sideBySide->setSpacing(0);
    auto* floor = new QWidget(this);
    m_sideBySide->addWidget(floor, 1);
    auto* page = new QVBoxLayout(floor);
    page->setContentsMargins(24, 20, 24, 0);
    page->setSpacing(12);
    buildHeader(page);

    m_tabsScroll = new SideScroller(floor);
    m_tabsScroll->setObjectName(QStringLiteral("section-tabs"));
    m_tabsScroll->setFixedHeight(56);
    m_tabs = new ChipStrip(QMargins(0, 4, 0, 4), 8);
    connect(m_tabs, &ChipStrip::clicked, this, [this](qsizetype index) {
        // The clicked index is a position in `m_tabSections`, which `buildTabs()` fills in step
        // with the chips. Index 0 holds no section and so selects all tables.
        if (index < m_tabSections.size())
            selectSection(m_tabSections[index]);
    });
    m_tabsScroll->setWidget(m_tabs); // the page shows through, as under the header
    page->addWidget(m_tabsScroll);
    m_chips = new TableStatusFilters(floor);
    // The chip's index is a position in `TableStatusFilters::statuses`, the same order in which
    // `buildChips()` hands over the counts. The two must stay in step, or a tap would filter by
    // another status than the chip shows.
    connect(m_chips, &TableStatusFilters::clicked, this,
            [this](qsizetype index) { selectStatus(TableStatusFilters::statuses.at(std::size_t(index))); });
    page->addWidget(m_chips);
    m_bodyScroll = bareScroll(floor);
    m_bodyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->addWidget(withFloorSidePanel(services.panels, m_bodyScroll, floor), 1);
    buildBodyFrame();

    // Tabs, chips and tiles are first built when the inputs have answered (or the wait is over):
    // built empty now they would be thrown away moments later.
    if (!isLoaded() && !m_rebuildPending)
        m_loadingTimeout.start();
}

// Makes the widgets once and leaves their visibility and the wide or narrow button texts to
// `refreshHeader()`, which therefore has to run last, when the title and all the buttons exist.
void TablesScreen::buildHeader(QVBoxLayout* page)
{
    const AppLocalizations l10n = AppLocalizations::of(parentWidget() ? parentWidget() : this);
    const AppTheme theme = AppTheme::of(parentWidget() ? parentWidget() : this);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_title = makeLabel(l10n.pick(QStringLiteral("Masalar"), QStringLiteral("Tables")),
                        TextStyle::headlineSmall, this, QFont::Bold);
    m_title->setObjectName(QStringLiteral("tables-title"));
    row->addWidget(m_title);
    const QString searchText = l10n.pick(QStringLiteral("Masa ara"), QStringLiteral("Search tables"));
    m_searchButton = new QToolButton(this);
    m_searchButton->setObjectName(QStringLiteral("tables-search"));
    m_searchButton->setIcon(appIcon(AppIcon::search, theme.onSurface()));
    m_searchButton->setToolTip(searchText);
    m_searchButton->setAutoRaise(true);
    connect(m_searchButton, &QToolButton::clicked, this, &TablesScreen::openSearch);
    row->addWidget(m_searchButton);
    // The search field is made when it is first opened (most visits never search).
    m_headerRow = row;
    // The stretch is item 2 of the row, after the title (0) and the search button (1).
    // `buildSearchBox()` inserts at index 2 and so pushes the stretch to 3; a new item before the
    // stretch means changing that index too.
    row->addStretch();

    m_reservationsButton =
        new QPushButton(appIcon(AppIcon::hourglass, theme.primary(), 20),
                        l10n.pick(QStringLiteral("Rezervasyonlar"), QStringLiteral("Reservations")), this);
    m_reservationsButton->setObjectName(QStringLiteral("open-reservations"));
    m_reservationsButton->setProperty("variant", QStringLiteral("outlined"));
    connect(m_reservationsButton, &QPushButton::clicked, this,
            [this] { go(QStringLiteral("/tables/reservations")); });
    row->addWidget(m_reservationsButton);
    m_takeawayButton =
        new QPushButton(appIcon(AppIcon::add, theme.onPrimary(), 20),
                        l10n.pick(QStringLiteral("Yeni Paket"), QStringLiteral("New Takeaway")), this);
    m_takeawayButton->setObjectName(QStringLiteral("new-takeaway"));
    m_takeawayButton->setProperty("variant", QStringLiteral("filled"));
    connect(m_takeawayButton, &QPushButton::clicked, this, [this] { go(QStringLiteral("/sales")); });
    row->addWidget(m_takeawayButton);
    page->addLayout(row);
    refreshHeader();
}

// Called once, by the first `openSearch()`. Afterwards the box is only shown and hidden, so the
// field and its connection live as long as the screen.
void TablesScreen::buildSearchBox()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    const QString searchText = l10n.pick(QStringLiteral("Masa ara"), QStringLiteral("Search tables"));
    m_searchBox = new QWidget(this);
    auto* searchRow = new QHBoxLayout(m_searchBox);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(4);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("tables-search-field"));
    m_search->setPlaceholderText(searchText);
    m_search->setMaxLength(100);
    m_search->addAction(appIcon(AppIcon::search, theme.onSurface()), QLineEdit::LeadingPosition);
    // The one place that writes the search filter. Clearing the field in `closeSearch()` comes
    // through here too, so closing the search also brings the hidden tables back.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filters.search = text;
        scheduleRebuild();
    });
    searchRow->addWidget(m_search, 1);
    auto* close = new QToolButton(m_searchBox);
    close->setObjectName(QStringLiteral("tables-search-close"));
    close->setIcon(appIcon(AppIcon::close, theme.onSurface()));
    close->setToolTip(l10n.pick(QStringLiteral("Kapat"), QStringLiteral("Close")));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &TablesScreen::closeSearch);
    searchRow->addWidget(close);
    // The box is inserted with stretch factor 1 and would otherwise take all the free width of a
    // wide header.
    m_searchBox->setMaximumWidth(420);
    // After the title and the search button, before the stretch.
    m_headerRow->insertWidget(2, m_searchBox, 1);
}

// Sets the whole header from `m_searchOpen`, `m_waiter` and the window's width, so it can be
// called again at any time. `m_searchBox` is null until the first search. On a waiter device the
// two actions stay hidden whether or not the search is open. The width measured is the window's,
// not this widget's, so the buttons keep their labels when a side panel narrows the floor.
void TablesScreen::refreshHeader()
{
    m_title->setVisible(!m_searchOpen);
    m_searchButton->setVisible(!m_searchOpen);
    if (m_searchBox)
        m_searchBox->setVisible(m_searchOpen);
    const bool actions = !m_waiter && !m_searchOpen;
    m_reservationsButton->setVisible(actions);
    m_takeawayButton->setVisible(actions);
    // Below 600 wide the two actions are icons with their label as tooltip.
    const bool wide = window()->width() >= wideHeaderWidth;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QString reservations = l10n.pick(QStringLiteral("Rezervasyonlar"), QStringLiteral("Reservations"));
    const QString takeaway = l10n.pick(QStringLiteral("Yeni Paket"), QStringLiteral("New Takeaway"));
    m_reservationsButton->setText(wide ? reservations : QString());
    m_reservationsButton->setToolTip(reservations);
    m_takeawayButton->setText(wide ? takeaway : QString());
    m_takeawayButton->setToolTip(takeaway);
}

void TablesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshHeader();
    fitTabs();
}

// Runs after a resize and after new tabs, since either can change whether the tabs overflow. The
// row is 56 high when they fit and 56 plus the bar's height when they do not; the content is
// fitted after the row has its new height.
void TablesScreen::fitTabs()
{
    // Tabs wider than the floor scroll sideways: the row grows by the scroll bar so that the bar
    // sits below the tabs instead of over them.
    constexpr int rowHeight = 56;
    m_tabsScroll->setFixedHeight(rowHeight + (m_tabsScroll->overflows() ? m_tabsScroll->barHeight() : 0));
    m_tabsScroll->fitContent();
}

void TablesScreen::arrived(Input input)
{
    // Read before the new bit is set, to tell the answer that completes the set from the ones that
    // follow. With four of five inputs in, the fifth finds `wasLoaded` false and `isLoaded()` true
    // and builds at once; the next change finds both true and is only scheduled. A second answer
    // from the same input sets a bit that is already set and does not count twice.
    const bool wasLoaded = isLoaded();
    m_loaded |= input;
    if (wasLoaded) {
        scheduleRebuild();
    } else if (isLoaded()) {
        // The first build waits for every input: built on part of them it would be thrown away
        // at once. The inputs answer within moments of each other.
        rebuild();
    } else if (!m_loadingTimeout.isActive()) {
        // An input slow to answer does not keep the others from showing for long.
        m_loadingTimeout.start();
    }
}

void TablesScreen::scheduleRebuild()
{
    // Several inputs often change together (a ticket and its table); one build serves them all.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // A zero timer runs when control is back in the event loop, after the callers of this turn
    // have made their changes. With `this` as context it is dropped if the screen is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the build, so that a change arriving while `rebuild()` delivers layout
        // events schedules another build instead of being lost.
        m_rebuildPending = false;
        rebuild();
    });
}

// The plan comes first because the tabs, chips and body all read it. The layout requests are sent
// for the whole application, and in several passes because laying out one widget can post a
// request for another, which the pass under way does not pick up; the fixed number keeps this from
// going on without end. `rebuilt` is emitted only after that, when the geometry has been settled.
void TablesScreen::rebuild()
{
    // Whatever called for this build, the wait is over; left running, the timer would cause a
    // second build with nothing new in it.
    m_loadingTimeout.stop();
    m_plan = buildFloorPlan(m_inputs, m_filters, m_waiter);
    buildTabs();
    buildChips();
    buildBody();
    // What changed is laid out now, before the next paint: painted with a layout still pending
    // (the body's scroll bar appears and narrows the grid) the floor would be drawn at one width
    // and at once again at the next.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    emit rebuilt();
}

void TablesScreen::buildTabs()
{
    // The tabs are built anew only when what they say changes: not on a ticket's new line.
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QString takeaway = QString::fromUtf16(takeawayTab);
    // `m_filters.section` holds nothing for all tables, a section's id, or the takeaway key. The
    // plan has the last word on whether the takeaway tab is the selected one.
    const std::optional<QString> selected =
        m_plan.takeawaySelected ? std::optional(takeaway) : m_filters.section;
    QString takeawayLabel;
    if (!m_waiter) {
        takeawayLabel = l10n.pick(QStringLiteral("Paket Servis"), QStringLiteral("Takeaway"));
        if (!m_plan.takeaway.isEmpty())
            takeawayLabel +=
                QStringLiteral(" (") + QString::number(m_plan.takeaway.size()) + QLatin1Char(')');
    }
    // Flattens what the tabs show into one list to compare. With all tables selected, two takeaway
    // tickets and a section "s1" named "Garden" it is "", "Takeaway (2)", "s1", "Garden". A third
    // takeaway ticket changes the second entry and rebuilds the tabs; a new line on a ticket
    // changes none. Anything new that a tab displays has to be added here, or it will not refresh.
    QStringList shape{selected.value_or(QString()), takeawayLabel};
    for (const Section& section : std::as_const(m_inputs.sections))
        shape << section.id << section.name;
    // The list has at least two entries once built, so an empty `m_tabsShape` means that the tabs
    // have not been made yet.
    if (!m_tabsShape.isEmpty() && shape == m_tabsShape)
        return;
    m_tabsShape = shape;

    QList<ChipStrip::Chip> chips;
    m_tabSections.clear();
    // Adds to both lists together, so that a chip and its section share one index; the click
    // handler and the selected index rely on that.
    auto add = [&](const QString& key, const QString& label, std::optional<QString> section) {
        chips.append({key, label});
        m_tabSections.append(std::move(section));
    };
    add(QStringLiteral("section-tab-all"),
        l10n.pick(QStringLiteral("Tüm Masalar"), QStringLiteral("All Tables")), std::nullopt);
    for (const Section& section : std::as_const(m_inputs.sections))
        add(QStringLiteral("section-tab-") + section.id, section.name, section.id);
    if (!m_waiter)
        add(QStringLiteral("section-tab-takeaway"), takeawayLabel, takeaway);
    // `indexOf` gives -1 when the selected section is no longer among the tabs, for instance after
    // it was deleted.
    m_tabs->setChips(std::move(chips), m_tabSections.indexOf(selected));
    fitTabs();
}

// Does nothing while the takeaway flag, the counts and the chosen status are the same as last
// time. With the takeaway tab selected the chips are hidden and their counts left as they are;
// going back to the tables changes the flag, so the comparison fails and the counts are set again.
void TablesScreen::buildChips()
{
    ChipsShape shape{m_plan.takeawaySelected, m_plan.counts, m_filters.status};
    if (m_chipsShape && *m_chipsShape == shape)
        return;
    m_chipsShape = shape;
    m_chips->setVisible(!m_plan.takeawaySelected);
    if (m_plan.takeawaySelected)
        return;
    std::array<int, 4> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = m_plan.count(TableStatusFilters::statuses[i]);
    m_chips->setCounts(counts, m_filters.status);
}

// Makes the part of the body that outlives a rebuild. The column holds the grid and a stretch; the
// takeaway view is later put at its top and the "no match" notice right after the grid.
void TablesScreen::buildBodyFrame()
{
    auto* body = new QWidget;
    m_bodyColumn = new QVBoxLayout(body);
    m_bodyColumn->setContentsMargins(0, 4, 0, 24);
    m_grid = new FloorGrid(m_clock, body);
    connect(m_grid, &FloorGrid::tileTapped, this, &TablesScreen::onTableTap);
    m_bodyColumn->addWidget(m_grid);
    // "No matching tables" is made the first time a filter matches nothing.
    m_bodyColumn->addStretch(1);
    m_bodyScroll->setWidget(body);
    // Has to follow `setWidget()`, which turns the background fill of its widget on.
    body->setAutoFillBackground(false); // the page shows through: one fill less per paint
}

// The place is looked up from the grid instead of fixed, because `buildBody()` calls this before
// it deletes the old takeaway view. Going from takeaway straight to a filter without matches, the
// grid is still item 1 and the notice becomes item 2.
void TablesScreen::buildNoMatch()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* clear =
        new QPushButton(l10n.pick(QStringLiteral("Filtreyi temizle"), QStringLiteral("Clear filter")));
    clear->setObjectName(QStringLiteral("tables-clear-filter"));
    clear->setProperty("variant", QStringLiteral("outlined"));
    connect(clear, &QPushButton::clicked, this, &TablesScreen::clearFilter);
    m_noMatch = new EmptyState(
        AppIcon::search, l10n.pick(QStringLiteral("Eşleşen masa yok"), QStringLiteral("No matching tables")),
        std::nullopt, clear);
    m_noMatch->setObjectName(QStringLiteral("tables-no-match"));
    // Below the grid, above the stretch.
    m_bodyColumn->insertWidget(m_bodyColumn->indexOf(m_grid) + 1, m_noMatch);
}

// Shows one of three views: the tiles, the "no match" notice or the takeaway orders. The grid and
// the notice are kept and hidden, while the takeaway view is made anew on each rebuild that shows
// it. In the other two views the grid gets an empty list, so it holds no old tiles while hidden.
void TablesScreen::buildBody()
{
    const bool tables = !m_plan.takeawaySelected && !m_plan.noMatch;
    QList<TableTileFace> faces;
    if (tables) {
        faces.reserve(m_plan.shown.size());
        // One reading of the clock serves all tiles, so that elapsed times on the same floor are
        // measured to the same moment.
        const qint64 now = m_clock->nowMs();
        const TileTexts texts = TileTexts::of(this);
        for (const FloorTable& entry : std::as_const(m_plan.shown))
            faces.append(TableTileFace::of(entry, m_askGuests, now, texts));
    }
    // The same tables again (the minute tick, a ticket's new line): only changed tiles repaint.
    m_grid->setTiles(std::move(faces));
    m_grid->setVisible(tables);
    const bool noMatch = !m_plan.takeawaySelected && m_plan.noMatch;
    if (noMatch && !m_noMatch)
        buildNoMatch();
    if (m_noMatch)
        m_noMatch->setVisible(noMatch);
    // Deleting the old view also takes it out of the column, so the new one can go in at index 0.
    // Before the first takeaway view there is nothing to delete.
    delete m_takeaway;
    if (m_plan.takeawaySelected) {
        m_takeaway = buildTakeaway();
        m_bodyColumn->insertWidget(0, m_takeaway);
    }
}

// Returns either the empty notice or the grid without a parent; the caller's `insertWidget` makes
// the body its owner. The cards use the size and spacing of the table tiles, so both views share
// one raster.
QWidget* TablesScreen::buildTakeaway()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (m_plan.takeaway.isEmpty()) {
        auto* start =
            new QPushButton(l10n.pick(QStringLiteral("Yeni Paket"), QStringLiteral("New Takeaway")));
        start->setObjectName(QStringLiteral("takeaway-empty-new"));
        start->setProperty("variant", QStringLiteral("filled"));
        connect(start, &QPushButton::clicked, this, [this] { go(QStringLiteral("/sales")); });
        auto* empty = new EmptyState(
            AppIcon::fastfood,
            l10n.pick(QStringLiteral("Açık paket sipariş yok"), QStringLiteral("No open takeaway orders")),
            std::nullopt, start);
        empty->setObjectName(QStringLiteral("takeaway-empty"));
        return empty;
    }
    auto* grid = new TileGrid(TableTileFace::maxWidth, TableTileFace::tileHeight, FloorGrid::spacing);
    grid->setObjectName(QStringLiteral("takeaway-grid"));
    const qint64 now = m_clock->nowMs();
    for (const Ticket& ticket : m_plan.takeaway) {
        auto* card = new TakeawayCard(ticket, now, this);
        // The id is copied for the click handler because `ticket` refers into `m_plan`, which the
        // next rebuild replaces.
        const QString id = ticket.id;
        connect(card, &TakeawayCard::clicked, this, [this, id] { go(QStringLiteral("/sales/") + id); });
        grid->addTile(card);
    }
    return grid;
}

void TablesScreen::selectSection(std::optional<QString> section)
{
    m_filters.section = std::move(section);
    scheduleRebuild();
}

// A tap on the chip already chosen removes the filter, and a tap on another one replaces it, so at
// most one status is in force.
void TablesScreen::selectStatus(TableStatus status)
{
    if (m_filters.status == status)
        m_filters.status.reset();
    else
        m_filters.status = status;
    scheduleRebuild();
}

void TablesScreen::openSearch()
{
    // `refreshHeader()` and the focus below both need the field, so it is made before either.
    if (!m_searchBox)
        buildSearchBox();
    m_searchOpen = true;
    refreshHeader();
    m_search->setFocus();
}

// `clear()` reaches the filter through `textChanged`, which also schedules the rebuild. The field
// may not exist yet: `clearFilter()` calls this as well when only a status filter was set.
void TablesScreen::closeSearch()
{
    m_searchOpen = false;
    if (m_search)
        m_search->clear();
    refreshHeader();
}

void TablesScreen::clearFilter()
{
    m_filters.status.reset();
    closeSearch();
    // Needed even though closing the search can schedule a build: an empty field emits no
    // `textChanged`, and then only the status has changed. If both happen, the pending flag makes
    // one build of them.
    scheduleRebuild();
}

// Listeners hear of the location before the router acts on it, and also when no router is found.
void TablesScreen::go(const QString& location)
{
    emit navigating(location);
    if (AppRouter* router = AppRouter::of(this))
        router->go(location);
}

// Looks the table up in the plan of the last build, so the tap acts on the tickets and reservation
// that its tile was made from. An id that is no longer shown is ignored.
void TablesScreen::onTableTap(const QString& tableId)
{
    for (const FloorTable& entry : std::as_const(m_plan.shown)) {
        if (entry.table.id == tableId) {
            tapFlow(entry);
            return;
        }
    }
}

// Takes the cases in order: several open tickets ask which one, a single ticket opens directly,
// and a table without tickets starts an order with an optional number of guests. `entry` is taken
// by value because the coroutine can outlast both the caller's loop and the plan it came from.
QCoro::Task<void> TablesScreen::tapFlow(FloorTable entry)
{
    // The screen can be destroyed while a dialog is open. After each `co_await` this pointer is
    // tested before any member is used.
    QPointer<TablesScreen> self = this;
    const QString tableId = entry.table.id;
    if (entry.tickets.size() > 1) {
        // Each open ticket of the table is reachable: the user picks the one to open.
        QCoro::Task<std::optional<QString>> choosing =
            chooseTableTicket(this, entry.table.name, entry.tickets, m_clock->nowMs());
        const std::optional<QString> chosen = co_await std::move(choosing);
        // Without a choice the tap has no effect.
        if (self && chosen)
            go(tablePath(tableId) + QStringLiteral("?ticket=") + *chosen);
        co_return;
    }
    if (const std::optional<Ticket> ticket = entry.ticket()) {
        // The ticket the tile shows, named, so the order screen opens exactly that one.
        go(tablePath(tableId) + QStringLiteral("?ticket=") + ticket->id);
        co_return;
    }
    // A reservation for 6 at a table for 4 gives "?guests=6" directly when asking is off, and a
    // dialog that starts at 6 when it is on. Without a reservation the path carries no guests, or
    // the dialog starts at the table's 4 seats.
    std::optional<int> guests;
    if (entry.reservation)
        guests = int(entry.reservation->guestCount);
    if (!m_askGuests) {
        go(tablePath(tableId, guests));
        co_return;
    }
    const int initial = guests.value_or(int(entry.table.capacity));
    QCoro::Task<std::optional<int>> asking = showGuestCountDialog(this, initial);
    const std::optional<int> chosen = co_await std::move(asking);
    if (self && chosen)
        go(tablePath(tableId, chosen));
}
