// Prints the time to serve a 500-change page of the change feed from an outbox of 100 000 rows
// over loopback HTTP next to the same read and JSON encoding without HTTP, in the same run (goal:
// HTTP at most 2x).
#include "HubBench.h"
#include "core/time/HlcTimestamp.h"
#include "core/time/SystemClock.h"
#include "data/Connection.h"
#include "sync/hub/OutboxFeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int outboxRows = 100'000;
constexpr int pageSize = 500;
constexpr int pages = 200;
constexpr int warmUpPages = 10;

void fillOutbox(AppDatabase& database)
{
    std::function<void(Connection&)> fill = [](Connection& c) {
        const QString device = newId();
        const QString branch = newId();
        for (int i = 0; i < outboxRows; ++i) {
            const QString id = newId();
            const QString hlc = HlcTimestamp(1'700'000'000'000 + i, 0, device).toString();
            const QString payload =
                QStringLiteral(
                    R"({"id":"%1","branch_id":"%2","created_at":%3,"updated_at":%3,"hlc":"%4",)"
                    R"("origin_device_id":"%5","deleted_at":null,"category_id":"cat-1","name":"Ürün %6",)"
                    R"("barcode":null,"image_path":null,"base_price":%6,"kdv_rate_bp":1000,)"
                    R"("is_active":true,"sort_order":0})")
                    .arg(id, branch, QString::number(1'700'000'000'000 + i), hlc, device, QString::number(i));
            c.execute(QStringLiteral(
                          "INSERT INTO outbox (change_id, table_name, row_id, op, hlc, payload_json, "
                          "target, status, created_at) VALUES (?, 'products', ?, 'UPSERT', ?, ?, 'CLOUD', "
                          "'SENT', ?)"),
                      {newId(), id, hlc, payload, qint64(1'700'000'000'000) + i});
        }
    };
    awaitTask(database.transaction(std::move(fill)));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    hubbench::LoopbackHub hub(hubbench::folder(dir, QStringLiteral("hub")));
    fillOutbox(hub.database);
    const qint64 highest =
        awaitTask(hub.database.queryValue(QStringLiteral("SELECT MAX(seq) FROM outbox"))).toInteger();

    std::mt19937 random(7);
    std::uniform_int_distribution<qint64> start(0, highest - pageSize);
    qint64 directNs = 0;
    qint64 httpNs = 0;
    qint64 bytes = 0;
    QElapsedTimer timer;
    for (int page = 0; page < pages + warmUpPages; ++page) {
        const qint64 since = start(random);

        timer.start();
        std::function<OutboxPage(Connection&)> read = [since](Connection& c) {
            return readOutboxSince(c, since, pageSize);
        };
        const OutboxPage direct = awaitTask(hub.database.run(std::move(read)));
        const QByteArray directJson = pullResponseJson(direct, SystemClock().nowMs());
        const qint64 pageDirectNs = timer.nsecsElapsed();

        timer.start();
        const hubbench::Answer answer = hubbench::call(
            hub.network, "GET",
            hub.url(QStringLiteral("/sync/pull?since=%1&limit=%2").arg(since).arg(pageSize)), {}, hub.token);
        const qint64 pageHttpNs = timer.nsecsElapsed();

        if (answer.status != 200 || direct.count != pageSize || answer.body.size() < directJson.size() - 32) {
            std::fprintf(stderr, "a page came out wrong (status %d)\n", answer.status);
            return 1;
        }
        if (page >= warmUpPages) {
            directNs += pageDirectNs;
            httpNs += pageHttpNs;
            bytes += answer.body.size();
        }
    }
    std::printf("%d pages of %d changes from an outbox of %d rows (%.0f KiB a page)\n", pages, pageSize,
                outboxRows, double(bytes) / pages / 1024);
    std::printf("  SELECT and JSON, no HTTP:  %8.2f ms a page\n", double(directNs) / pages / 1e6);
    std::printf("  GET /sync/pull over HTTP:  %8.2f ms a page\n", double(httpNs) / pages / 1e6);
    std::printf("  HTTP / no HTTP:            %8.2f x (goal: at most 2x)\n",
                double(httpNs) / double(directNs));
    return 0;
}
