// Prints the time to serve a 500-change page of the change feed from an outbox of 100 000 rows
// over loopback HTTP next to the same read and JSON encoding without HTTP, in the same run (goal:
// HTTP at most 2x). The hub is called by a lean client, which shows the hub's own share, and by the
// general client library a device uses. They take turns page by page, and the medians are compared.
#include "../support/BenchGoals.h"
#include "../support/ServiceBenchProcess.h"
#include "HubBench.h"
#include "core/time/HlcTimestamp.h"
#include "core/time/SystemClock.h"
#include "data/Connection.h"
#include "sync/hub/HubLimits.h"
#include "sync/hub/OutboxFeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int outboxRows = 100'000;
constexpr int pageSize = 500;
constexpr int pages = 200;
constexpr int warmUpPages = 10;

// Takes a copy because nth_element reorders it. The values must not be empty; of 200 it returns
// the one at index 100, the upper of the two middle ones.
qint64 median(std::vector<qint64> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void fillOutbox(AppDatabase& database)
{
    // All rows go into one transaction, which spares a commit for each of the 100 000 inserts.
    std::function<void(Connection&)> fill = [](Connection& c) {
        const QString device = newId();
        const QString branch = newId();
        for (int i = 0; i < outboxRows; ++i) {
            const QString id = newId();
            // Each row is a millisecond later than the one before, so the timestamps rise with the
            // row number although the counter stays 0.
            const QString hlc = HlcTimestamp(1'700'000'000'000 + i, 0, device).toString();
            // The arguments are filled in together by one arg() call, so a percent sign inside a
            // value is not taken for a placeholder. %3 serves both times, and %6 both the name's
            // number and the price.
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
    ServiceBenchProcess process(argc, argv);
    QTemporaryDir& dir = process.dir;
    hubbench::LoopbackHub hub(hubbench::folder(dir, QStringLiteral("hub")));
    fillOutbox(hub.database);
    const qint64 highest =
        awaitTask(hub.database.queryValue(QStringLiteral("SELECT MAX(seq) FROM outbox"))).toInteger();

    std::mt19937 random(7);
    // Leaves room for a full page after every start: with a highest seq of 100 000 the last start
    // is 99 500, and rows 99 501 to 100 000 make up the 500. The fixed seed above repeats the same
    // starts in each run.
    std::uniform_int_distribution<qint64> start(0, highest - pageSize);
    hubbench::LeanClient lean(hub.port);
    std::vector<qint64> directNs;
    std::vector<qint64> httpNs;
    std::vector<qint64> libraryNs;
    qint64 bytes = 0;
    QElapsedTimer timer;
    for (int page = 0; page < pages + warmUpPages; ++page) {
        // One start for all three turns, so that they read the same rows and differ only in the
        // way they get them.
        const qint64 since = start(random);

        timer.start();
        // The direct read gets a byte limit besides the row limit. Were it to cut a page short,
        // the count check below would end the run.
        std::function<OutboxPage(Connection&)> read = [since](Connection& c) {
            return readOutboxSince(c, since, pageSize, HubLimits{}.pullPageBytes);
        };
        const OutboxPage direct = awaitTask(hub.database.run(std::move(read)));
        // Encoding belongs to the measured time, because the hub's answer includes it as well.
        const QByteArray directJson = pullResponseJson(direct, SystemClock().nowMs());
        const qint64 pageDirectNs = timer.nsecsElapsed();

        const QString target = QStringLiteral("/sync/pull?since=%1&limit=%2").arg(since).arg(pageSize);
        timer.start();
        const hubbench::Answer answer = lean.send("GET", target, {}, hub.token);
        const qint64 pageHttpNs = timer.nsecsElapsed();

        timer.start();
        const hubbench::Answer byLibrary = hubbench::call(hub.network, "GET", hub.url(target), {}, hub.token);
        const qint64 pageLibraryNs = timer.nsecsElapsed();

        // Guards against comparing unlike work: a failed request or a short page would look fast.
        // The lean client's body may be at most 32 bytes shorter than the direct JSON, so 300 000
        // bytes there need at least 299 968 here.
        if (answer.status != 200 || byLibrary.status != 200 || direct.count != pageSize ||
            answer.body.size() < directJson.size() - 32) {
            std::fprintf(stderr, "a page came out wrong (status %d)\n", answer.status);
            return 1;
        }
        // The first 10 pages are checked but not counted, which leaves 200 samples in each series.
        // The byte total follows the same rule, so dividing it by the number of pages gives a true
        // mean.
        if (page >= warmUpPages) {
            directNs.push_back(pageDirectNs);
            httpNs.push_back(pageHttpNs);
            libraryNs.push_back(pageLibraryNs);
            bytes += answer.body.size();
        }
    }
    std::printf("%d pages of %d changes from an outbox of %d rows (%.0f KiB a page)\n", pages, pageSize,
                outboxRows, double(bytes) / pages / 1024);
    const qint64 direct = median(directNs);
    const qint64 overHttp = median(httpNs);
    const qint64 overLibrary = median(libraryNs);
    std::printf("  SELECT and JSON, no HTTP:                %6.2f ms a page (median)\n",
                double(direct) / 1e6);
    std::printf("  GET /sync/pull, lean client:             %6.2f ms a page  %5.2f x\n",
                double(overHttp) / 1e6, double(overHttp) / double(direct));
    std::printf("  GET /sync/pull, QNetworkAccessManager:   %6.2f ms a page  %5.2f x\n",
                double(overLibrary) / 1e6, double(overLibrary) / double(direct));
    // Only the lean client's median is reported against the goal; the library's is printed for
    // comparison. The exit code does not depend on the ratio.
    reportResult(benchGoals::hubPull, double(overHttp) / 1e6, double(direct) / 1e6, "ms");
    return 0;
}
