// The floor over 200 tables in 10 sections with 150 open tickets (offscreen, 1280 x 800): the time
// from opening the floor to its tiles laid out and painted, the minute tick's redraw, and the
// redraw after a line is added to one ticket, each against a baseline measured in the same run,
// round by round: raw sqlite3 reading the floor's rows (sections, tables, open tickets, expected
// bookings) for the opening and the tick, and the open-tickets live query's own re-run for the
// line.
//   build/bench/pos/floor_screen_bench
#include "../support/BenchGoals.h"
#include "../support/LiveQueryFloor.h"
#include "../support/Median.h"
#include "../support/RawReadOnlyFile.h"
#include "../support/ScreenBenchFixture.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/AllTables.h"
#include "pos/FloorRepository.h"
#include "pos/TicketService.h"
#include "pos/ui/TablesScreen.h"
#include "shell/RootProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/providers/SyncProviders.h"
#include "support/AwaitTask.h"
#include "sync/SyncWriteContext.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr QSize pageSize{1280, 800};
constexpr int sectionCount = 10;
constexpr int tablesPerSection = 20;
constexpr int openTickets = 150;
constexpr int rounds = 15;

// Lays out and paints what the screen marked dirty, as the event loop would next: the whole
// window when it was opened, the changed tiles after a change. A layout can ask for another (a
// scroll bar that appears narrows the grid): the step ends when the screen is settled.
void paintPending()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

Product seedFloor(AppDatabase& database, SyncWriteContext& writer, TicketService& tickets)
{
    QStringList tables;
    for (int s = 0; s < sectionCount; ++s) {
        SectionsCompanion section;
        section.name = QStringLiteral("Bölüm %1").arg(s + 1);
        section.sortOrder = s;
        const QString sectionId = awaitTask(writer.recordUpsert(database.sections(), section));
        for (int t = 0; t < tablesPerSection; ++t) {
            DiningTablesCompanion table;
            table.sectionId = sectionId;
            table.name = QStringLiteral("S%1-%2").arg(s + 1).arg(t + 1, 2, 10, QLatin1Char('0'));
            table.sortOrder = t;
            tables.append(awaitTask(writer.recordUpsert(database.diningTables(), table)));
        }
    }
    CategoriesCompanion category;
    category.name = QStringLiteral("Ana yemek");
    const QString categoryId = awaitTask(writer.recordUpsert(database.categories(), category));
    ProductsCompanion item;
    item.categoryId = categoryId;
    item.name = QStringLiteral("Adana");
    item.basePrice = qint64(38000);
    const QString productId = awaitTask(writer.recordUpsert(database.products(), item));
    const Product product =
        *awaitTask(database.selectOne(database.products(), QStringLiteral("WHERE id = ?"), {productId}));
    for (int i = 0; i < openTickets; ++i) {
        const QString ticket =
            awaitTask(tickets.openTicket(TicketType::dineIn, std::nullopt, 2, tables[i])).value();
        (void)awaitTask(tickets.addCartItem(std::nullopt, product, ticket, std::nullopt));
    }
    return product;
}

// The floor's rows read with raw sqlite3, every column stepped.
class RawFloorRead
{
public:
    explicit RawFloorRead(const QString& file)
        : m_file(file)
    {
        for (const char* sql : {
                 "SELECT * FROM sections WHERE deleted_at IS NULL ORDER BY sort_order, name",
                 "SELECT * FROM dining_tables WHERE deleted_at IS NULL ORDER BY sort_order, name",
                 "SELECT * FROM tickets WHERE deleted_at IS NULL AND status IN ('OPEN', 'BILL_REQUESTED') "
                 "ORDER BY opened_at, id",
                 "SELECT * FROM reservations WHERE deleted_at IS NULL AND status = 'BOOKED' AND table_id IS "
                 "NOT NULL "
                 "ORDER BY starts_at, id",
             })
            m_statements.push_back(m_file.prepare(sql));
        timeOne();
    }
    double timeOne()
    {
        QElapsedTimer timer;
        timer.start();
        stepEveryColumn(m_statements);
        return elapsedMs(timer);
    }

private:
    RawReadOnlyFile m_file;
    std::vector<sqlite3_stmt*> m_statements;
};

} // namespace

int main(int argc, char** argv)
{
    ScreenBenchProcess process(argc, argv);
    ScreenBenchBranch branch;
    ProviderContainer& container = branch.container;
    const std::shared_ptr<AppDatabase>& database = branch.database;
    auto tick = std::make_shared<ClockTick>(std::chrono::hours(24));
    container.overrideWith(clockTickProvider, tick);
    TicketService& tickets = container.read(ticketServiceProvider);
    const Product product = seedFloor(*database, container.read(writeContextProvider), tickets);
    const QString someTicket =
        awaitTask(database->queryValue(QStringLiteral("SELECT id FROM tickets ORDER BY opened_at LIMIT 1")))
            .toText();

    RawFloorRead raw(database->filePath());
    FloorRepository& floor = container.read(floorRepositoryProvider);
    QWidget& window = branch.showWindow(pageSize);
    std::vector<double> raws, opens, ticks, requeries, lineRedraws, fullRedraws, bareTrips, barePaints;
    for (int round = 0; round < rounds; ++round) {
        raws.push_back(raw.timeOne());

        QElapsedTimer timer;
        timer.start();
        auto* screen = new TablesScreen(TablesScreenServices::from(container), &window);
        screen->resize(pageSize);
        screen->show();
        if (!waitClosely([screen] { return screen->isLoaded() && screen->plan().shown.size() == 200; }))
            throw std::runtime_error("the floor showed no tables");
        QSignalSpy built(screen, &TablesScreen::rebuilt);
        if (!waitClosely([&] { return !built.isEmpty() || screen->plan().shown.size() == 200; }))
            throw std::runtime_error("the floor was not built");
        paintPending();
        opens.push_back(elapsedMs(timer));

        // The minute tick: the rows held are drawn again, nothing is read.
        built.clear();
        timer.restart();
        emit tick->ticked(round + 1);
        if (!waitClosely([&] { return !built.isEmpty(); }))
            throw std::runtime_error("the tick rebuilt nothing");
        paintPending();
        ticks.push_back(elapsedMs(timer));

        // A line added to one ticket (as a change from another device would land): the open
        // tickets' live query alone, then the floor's redraw after the same kind of write.
        {
            QObject receiver;
            int runs = 0;
            floor.watchActiveTickets(&receiver, [&runs](const QList<ActiveTicketView>&) { ++runs; });
            if (!waitClosely([&] { return runs == 1; }))
                throw std::runtime_error("the live query did not answer");
            QTimer::singleShot(0, [] {});
            (void)awaitTask(tickets.addCartItem(std::nullopt, product, someTicket, std::nullopt));
            timer.restart();
            if (!waitClosely([&] { return runs == 2; }))
                throw std::runtime_error("the live query did not re-run");
            requeries.push_back(elapsedMs(timer));
        }
        built.clear();
        (void)awaitTask(tickets.addCartItem(std::nullopt, product, someTicket, std::nullopt));
        timer.restart();
        if (!waitClosely([&] { return !built.isEmpty(); }))
            throw std::runtime_error("the line redrew nothing");
        paintPending();
        lineRedraws.push_back(elapsedMs(timer));
        // The same change with the whole window painted again, for comparison.
        built.clear();
        (void)awaitTask(tickets.addCartItem(std::nullopt, product, someTicket, std::nullopt));
        timer.restart();
        if (!waitClosely([&] { return !built.isEmpty(); }))
            throw std::runtime_error("the line redrew nothing");
        QCoreApplication::sendPostedEvents();
        window.repaint();
        fullRedraws.push_back(elapsedMs(timer));
        delete screen;
        paintPending();

        // The floor under the opening, for comparison: one answer of a live query that reads
        // nothing (what each of the floor's inputs costs before its rows), and a bare widget
        // the size of the page shown and painted once (what any first paint of the page costs).
        bareTrips.push_back(timeEmptyLiveQuery(*database, database->sections()));
        timer.restart();
        auto* bare = new QWidget(&window);
        bare->setAutoFillBackground(true);
        bare->resize(pageSize);
        bare->show();
        paintPending();
        barePaints.push_back(elapsedMs(timer));
        delete bare;
        paintPending();
    }
    const double rawMs = median(raws);
    std::printf("floor: %d tables in %d sections, %d open tickets, %d rounds (medians)\n",
                sectionCount * tablesPerSection, sectionCount, openTickets, rounds);
    std::printf("raw read of the floor's rows      %8.2f ms\n", rawMs);
    std::printf("floor opened and painted          %8.2f ms  ratio %.2f\n", median(opens),
                median(opens) / rawMs);
    std::printf("minute tick redrawn (no read)     %8.2f ms  ratio %.2f\n", median(ticks),
                median(ticks) / rawMs);
    std::printf("open tickets' live query re-run   %8.2f ms\n", median(requeries));
    std::printf("floor redrawn after a new line    %8.2f ms  ratio %.2f\n", median(lineRedraws),
                median(lineRedraws) / median(requeries));
    std::printf("  the same, whole window painted  %8.2f ms  ratio %.2f\n", median(fullRedraws),
                median(fullRedraws) / median(requeries));
    std::printf("floor: empty live query answered  %8.2f ms\n", median(bareTrips));
    std::printf("floor: bare page painted once     %8.2f ms\n", median(barePaints));
    reportResult(benchGoals::floorOpen, median(opens), rawMs, "ms");
    reportResult(benchGoals::floorTick, median(ticks), rawMs, "ms");
    reportResult(benchGoals::floorLine, median(lineRedraws), median(requeries), "ms");
    reportResult(benchGoals::floorLineFull, median(fullRedraws), median(requeries), "ms");
    reportResult(benchGoals::floorEmptyLiveQuery, median(bareTrips), rawMs, "ms");
    reportResult(benchGoals::floorBarePaint, median(barePaints), rawMs, "ms");
    return 0;
}
