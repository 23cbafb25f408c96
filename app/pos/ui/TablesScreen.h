#pragma once

// The floor ("/tables"): every live table as a tile in the colours of its status, filtered by
// section, status and name; the open tickets without a table on a takeaway tab (not on waiter
// devices); and the ways to the order screen, a new quick sale and the reservations. It reads
// only: its inputs are live queries, and the minute tick redraws elapsed times and reserved marks
// from what it holds, without a read.
#include "core/time/Clock.h"
#include "pos/FloorPlan.h"
#include "pos/ui/TablesScreenServices.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class FloorRepository;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class SideScroller;
class QToolButton;
class QVBoxLayout;
class ReservationRepository;
class ChipStrip;
class EmptyState;
class FloorGrid;
class TableStatusFilters;

class TablesScreen final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int wideHeaderWidth = 600;

    TablesScreen(TablesScreenServices services, QWidget* parent = nullptr);

    [[nodiscard]] const FloorPlan& plan() const { return m_plan; }
    // The painted grid of the shown tables.
    [[nodiscard]] const FloorGrid& grid() const { return *m_grid; }
    // Every live input has answered once.
    [[nodiscard]] bool isLoaded() const { return m_loaded == allInputs; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {}; }

    // "/tables/" + table id, with "?guests=" + n when a count is given.
    [[nodiscard]] static QString tablePath(const QString& tableId, std::optional<int> guests = std::nullopt);

signals:
    // The tabs, chips and body were built anew.
    void rebuilt();
    // The screen asks the router for this location.
    void navigating(const QString& location);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Input
    {
        sectionsInput = 1,
        tablesInput = 2,
        ticketsInput = 4,
        reservationsInput = 8,
        settingInput = 16,
        allInputs = 31
    };

    void buildHeader(QVBoxLayout* page);
    void arrived(Input input);
    void scheduleRebuild();
    void rebuild();
    void buildSearchBox();
    void refreshHeader();
    void buildTabs();
    void fitTabs();
    void buildChips();
    void buildBodyFrame();
    void buildBody();
    void buildNoMatch();
    [[nodiscard]] QWidget* buildTakeaway();
    void selectSection(std::optional<QString> section);
    void selectStatus(TableStatus status);
    void openSearch();
    void closeSearch();
    void clearFilter();
    void go(const QString& location);
    void onTableTap(const QString& tableId);
    QCoro::Task<void> tapFlow(FloorTable entry);

    std::shared_ptr<FloorRepository> m_floor;
    std::shared_ptr<ReservationRepository> m_reservations;
    std::shared_ptr<Clock> m_clock;
    bool m_waiter = false;

    FloorInputs m_inputs;
    QList<Reservation> m_booked;
    bool m_askGuests = false;
    int m_loaded = 0;
    FloorFilters m_filters;
    bool m_searchOpen = false;
    bool m_rebuildPending = false;
    QTimer m_loadingTimeout;
    FloorPlan m_plan;

    // What the tabs and the chips show; they are built anew only when it changes.
    struct ChipsShape
    {
        bool hidden = false;
        std::array<int, 4> counts{};
        std::optional<TableStatus> selected;
        friend bool operator==(const ChipsShape&, const ChipsShape&) = default;
    };
    QStringList m_tabsShape;
    QList<std::optional<QString>> m_tabSections;
    std::optional<ChipsShape> m_chipsShape;

    // The floor's column (stretching) and, at its right, room for a side panel.
    QHBoxLayout* m_sideBySide = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_searchButton = nullptr;
    QWidget* m_searchBox = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_reservationsButton = nullptr;
    QPushButton* m_takeawayButton = nullptr;
    SideScroller* m_tabsScroll = nullptr;
    ChipStrip* m_tabs = nullptr;
    TableStatusFilters* m_chips = nullptr;
    QScrollArea* m_bodyScroll = nullptr;
    QVBoxLayout* m_bodyColumn = nullptr;
    FloorGrid* m_grid = nullptr;
    EmptyState* m_noMatch = nullptr;
    QPointer<QWidget> m_takeaway;
};
