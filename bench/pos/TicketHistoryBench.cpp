// A ticket's history on a branch that holds the histories of 20 000 tickets (offscreen): the time
// from opening the history list to its first page of entries laid out and painted, against raw
// sqlite3 running the same reads (the users, the ticket's live events in order) in the same
// round.
//   build/bench/pos/ticket_history_bench
#include "../support/BenchGoals.h"
#include "../support/LiveQueryFloor.h"
#include "../support/Median.h"
#include "../support/RawReadOnlyFile.h"
#include "../support/ScreenBenchFixture.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "pos/TicketService.h"
#include "pos/ui/TicketHistoryPanel.h"
#include "shell/RootProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/providers/SyncProviders.h"
#include "support/AwaitTask.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr int ticketCount = 20000;
constexpr int billRounds = 10; // each asks for the bill and takes it back: two events
constexpr int rounds = 15;

// Lays out and paints what the list marked dirty, as the event loop would next; a layout can ask
// for another: the step ends when the window is settled.
void paintPending()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

// The columns of a table, with some replaced by expressions over the copy number `n.i`.
QString columnsOf(AppDatabase& database,
                  const QString& table,
                  const QHash<QString, QString>& replaced,
                  bool asSelect)
{
    QStringList columns;
    for (const ResultRow& row :
         awaitTask(database.query(QStringLiteral("PRAGMA table_info(%1)").arg(table)))) {
        const QString name = row.at(1).toText();
        columns << (asSelect ? replaced.value(name, table + QLatin1Char('.') + name) : name);
    }
    return columns.join(QStringLiteral(", "));
}

// Copies the ticket and its events `ticketCount` - 1 times as closed tickets of earlier days, so
// the events table holds every ticket's history.
void copyHistories(AppDatabase& database, const QString& ticketId)
{
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
            .arg(ticketCount - 1);
    const QHash<QString, QString> ticket{
        {QStringLiteral("id"), QStringLiteral("tickets.id || '-' || n.i")},
        {QStringLiteral("status"), QStringLiteral("'CLOSED'")},
        {QStringLiteral("opened_at"), QStringLiteral("tickets.opened_at - n.i * 600000")},
        {QStringLiteral("table_id"), QStringLiteral("NULL")},
    };
    awaitTask(
        database.execute(numbers + QStringLiteral("INSERT INTO tickets (%1) SELECT %2 FROM tickets, n "
                                                  "WHERE tickets.id = ?")
                                       .arg(columnsOf(database, QStringLiteral("tickets"), {}, false),
                                            columnsOf(database, QStringLiteral("tickets"), ticket, true)),
                         {ticketId}));
    const QHash<QString, QString> event{
        {QStringLiteral("id"), QStringLiteral("ticket_events.id || '-' || n.i")},
        {QStringLiteral("ticket_id"), QStringLiteral("ticket_events.ticket_id || '-' || n.i")},
        {QStringLiteral("created_at"), QStringLiteral("ticket_events.created_at - n.i * 600000")},
    };
    awaitTask(database.execute(
        numbers + QStringLiteral("INSERT INTO ticket_events (%1) SELECT %2 FROM ticket_events, n "
                                 "WHERE ticket_events.ticket_id = ?")
                      .arg(columnsOf(database, QStringLiteral("ticket_events"), {}, false),
                           columnsOf(database, QStringLiteral("ticket_events"), event, true)),
        {ticketId}));
}

// The history's reads with raw sqlite3, every column stepped.
class RawHistoryRead
{
public:
    RawHistoryRead(const QString& file, const QString& ticketId)
        : m_ticketId(ticketId.toUtf8())
        , m_file(file)
    {
        for (const char* sql : {
                 "SELECT * FROM users",
                 "SELECT * FROM ticket_events WHERE ticket_id = ? AND deleted_at IS NULL ORDER BY "
                 "created_at, id",
             })
            m_statements.push_back(m_file.prepare(sql));
        sqlite3_bind_text(m_statements.back(), 1, m_ticketId.constData(), int(m_ticketId.size()),
                          SQLITE_STATIC);
        timeOne();
    }
    // The rows of the page go to `rows` when given.
    double timeOne(int* rows = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        const int events = stepEveryColumn(m_statements);
        if (rows)
            *rows = events;
        return elapsedMs(timer);
    }

private:
    QByteArray m_ticketId;
    RawReadOnlyFile m_file;
    std::vector<sqlite3_stmt*> m_statements;
};

// A panel the size of the page that paints a picture of it: the plainest form of the same pixels.
class PicturePanel final : public QWidget
{
public:
    PicturePanel(const QPixmap& picture, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, m_picture); }

private:
    QPixmap m_picture;
};

// The time from making a panel to its first paint in `column`.
template <typename Make> double timePanelPainted(QVBoxLayout& column, Make make)
{
    QElapsedTimer timer;
    timer.start();
    QWidget* panel = make();
    column.addWidget(panel);
    paintPending();
    const double ms = elapsedMs(timer);
    delete panel;
    paintPending();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    ScreenBenchProcess process(argc, argv);
    ScreenBenchBranch branch;
    ProviderContainer& container = branch.container;
    const std::shared_ptr<AppDatabase>& database = branch.database;
    TicketService& tickets = container.read(ticketServiceProvider);
    const QString ticketId = awaitTask(tickets.openTicket(TicketType::takeaway, std::nullopt)).value();
    for (int i = 0; i < billRounds; ++i) {
        (void)awaitTask(tickets.requestBill(ticketId, true, std::nullopt));
        (void)awaitTask(tickets.requestBill(ticketId, false, std::nullopt));
    }
    copyHistories(*database, ticketId);
    // The copies' log is folded into the file before the rounds, so that no round shares the
    // machine with that checkpoint.
    (void)awaitTask(database->queryValue(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    const qint64 events =
        awaitTask(database->queryValue(QStringLiteral("SELECT count(*) FROM ticket_events"))).toInteger();

    int page = 0;
    RawHistoryRead raw(database->filePath(), ticketId);
    raw.timeOne(&page);
    QWidget& window = branch.showWindow({400, 800});
    auto* column = new QVBoxLayout(&window);
    // The history opened until its entries are painted, as each round opens it.
    const auto openHistory = [&] {
        auto* list = new TicketHistoryList(*database, ticketId, &window);
        int shown = -1;
        const QMetaObject::Connection answered = QObject::connect(list, &TicketHistoryList::shown, list,
                                                                  [&shown](int entries) { shown = entries; });
        column->addWidget(list);
        waitClosely([&shown] { return shown >= 0; }, "the history did not show its entries");
        QObject::disconnect(answered);
        if (shown != page)
            throw std::runtime_error("the history did not show its first page");
        paintPending();
        return list;
    };
    // The floor's plainest form of the same page: its pixels copied from a picture of it.
    TicketHistoryList* sample = openHistory();
    const QPixmap picture = sample->grab();
    delete sample;
    paintPending();

    std::vector<double> raws, opens, bareTrips, barePaints, picturePaints;
    for (int round = 0; round < rounds; ++round) {
        raws.push_back(raw.timeOne());
        QElapsedTimer timer;
        timer.start();
        TicketHistoryList* list = openHistory();
        opens.push_back(elapsedMs(timer));
        delete list;
        paintPending();

        // The floor under the opening, for comparison: one answer of a live query that reads
        // nothing, a bare widget the size of the panel shown and painted once, and the page's
        // pixels painted from a picture.
        bareTrips.push_back(timeEmptyLiveQuery(*database, database->ticketEvents()));
        barePaints.push_back(timePanelPainted(*column, [&window] {
            auto* bare = new QWidget(&window);
            bare->setAutoFillBackground(true);
            return bare;
        }));
        picturePaints.push_back(
            timePanelPainted(*column, [&window, &picture] { return new PicturePanel(picture, &window); }));
    }
    const double rawMs = median(raws);
    std::printf("history: %d tickets, %lld events, a first page of %d entries, %d rounds (medians)\n",
                ticketCount, events, page, rounds);
    std::printf("raw read of the page's rows       %8.3f ms\n", rawMs);
    std::printf("history opened and painted        %8.3f ms  ratio %.2f\n", median(opens),
                median(opens) / rawMs);
    std::printf("floor: empty live query answered  %8.3f ms\n", median(bareTrips));
    std::printf("floor: bare panel painted once    %8.3f ms\n", median(barePaints));
    std::printf("floor: page painted from picture  %8.3f ms\n", median(picturePaints));
    reportResult(benchGoals::ticketHistoryPage, median(opens), rawMs, "ms");
    reportResult(benchGoals::ticketHistoryEmptyLiveQuery, median(bareTrips), rawMs, "ms");
    reportResult(benchGoals::ticketHistoryBarePaint, median(barePaints), rawMs, "ms");
    reportResult(benchGoals::ticketHistoryPicturePaint, median(picturePaints), rawMs, "ms");
    return 0;
}
