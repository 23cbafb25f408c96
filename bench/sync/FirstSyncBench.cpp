// Prints the rate of a new device's first sync from a main register whose outbox holds 100 000
// changes, over loopback: pull pages of 500, each applied in one transaction with its cursor.
// The main register serves from a thread of its own, as from a machine of its own. The baseline,
// measured in the same run, is the change applier alone applying the same changes,
// already in memory, in transactions of 500 on a fresh database. Goal: at least 70 % of it.
#include "../support/BenchGoals.h"
#include "../support/ServiceBenchProcess.h"
#include "BranchBench.h"
#include "core/json/JsonDocumentReader.h"
#include "core/time/HlcTimestamp.h"
#include "data/Connection.h"
#include "sync/PullResponse.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/hub/HubLimits.h"
#include "sync/hub/OutboxFeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int outboxRows = 100'000;

void fillOutbox(AppDatabase& database, const QString& branch)
{
    std::function<void(Connection&)> fill = [branch](Connection& c) {
        const QString device = newId();
        const qint64 base = SystemClock().nowMs() - outboxRows;
        for (int i = 0; i < outboxRows; ++i) {
            const QString id = newId();
            const QString hlc = HlcTimestamp(base + i, 0, device).toString();
            const QString payload =
                QStringLiteral(
                    R"({"id":"%1","branch_id":"%2","created_at":%3,"updated_at":%3,"hlc":"%4",)"
                    R"("origin_device_id":"%5","deleted_at":null,"category_id":"cat-1","name":"Ürün %6",)"
                    R"("barcode":null,"image_path":null,"base_price":%6,"kdv_rate_bp":1000,)"
                    R"("is_active":true,"sort_order":0})")
                    .arg(id, branch, QString::number(base + i), hlc, device, QString::number(i));
            c.execute(QStringLiteral(
                          "INSERT INTO outbox (change_id, table_name, row_id, op, hlc, payload_json, "
                          "target, status, created_at) VALUES (?, 'products', ?, 'UPSERT', ?, ?, 'CLOUD', "
                          "'SENT', ?)"),
                      {newId(), id, hlc, payload, base + i});
        }
    };
    awaitTask(database.transaction(std::move(fill)));
}

// The hub's whole feed, read as a device reads a page, kept in memory.
QList<QList<ChangeRecord>> feedInPages(AppDatabase& database)
{
    QList<QList<ChangeRecord>> pages;
    qint64 since = 0;
    for (;;) {
        std::function<OutboxPage(Connection&)> read = [since](Connection& c) {
            return readOutboxSince(c, since, HubClient::pullLimit, HubLimits{}.pullPageBytes);
        };
        const OutboxPage page = awaitTask(database.run(std::move(read)));
        const PullResponse response = PullResponse::fromJson(readJsonObject(pullResponseJson(page, 0)));
        pages.append(response.changes);
        since = response.lastSeq;
        if (!response.hasMore)
            return pages;
    }
}

} // namespace

int main(int argc, char** argv)
{
    ServiceBenchProcess process(argc, argv);
    QTemporaryDir& dir = process.dir;
    branchbench::HubThread hub(branchbench::folder(dir, QStringLiteral("hub")));
    QList<QList<ChangeRecord>> pages;
    hub.run([&] {
        fillOutbox(hub.hub().database, hub.branchId());
        pages = feedInPages(hub.hub().database);
    });
    branchbench::Device device(branchbench::folder(dir, QStringLiteral("device")), hub);
    qint64 changes = 0;
    for (const auto& page : pages)
        changes += page.size();

    // The first sync, as the engine runs it.
    SyncEngine::Parts parts;
    parts.database = device.database;
    parts.writeContext = device.context;
    parts.hubClient = device.client();
    parts.clock = SystemClock::shared();
    parts.scheduler = QtScheduler::shared();
    parts.connectSocket = [](const QUrl&, const HubClient::Headers&, QObject*) -> HubSocket* {
        return nullptr;
    };
    const std::shared_ptr<SyncEngine> engine = SyncEngine::create(std::move(parts));
    QElapsedTimer timer;
    timer.start();
    const bool synced = awaitTask(engine->syncNow(), std::chrono::minutes(10));
    const qint64 syncNs = timer.nsecsElapsed();
    const qint64 pulled =
        awaitTask(device.database->queryValue(QStringLiteral("SELECT COUNT(*) FROM products"))).toInteger();
    engine->dispose();
    if (!synced || pulled != outboxRows) {
        std::fprintf(stderr, "the first sync came out wrong (%lld products)\n",
                     static_cast<long long>(pulled));
        return 1;
    }

    // The applier alone, from memory, in the same transactions.
    AppDatabase fresh(branchbench::folder(dir, QStringLiteral("baseline")));
    SyncWriteContext context(fresh, DeviceIdentity{newId(), hub.branchId()}, OutboxTarget::hub);
    auto applier = std::make_shared<RemoteChangeApplier>(fresh, context, false, SystemClock::shared());
    awaitTask(fresh.queryValue(QStringLiteral("SELECT 1")));
    timer.start();
    for (const QList<ChangeRecord>& page : pages)
        (void)awaitTask(applier->applyIncomingChanges(page));
    const qint64 applyNs = timer.nsecsElapsed();

    const double syncRate = double(changes) / (double(syncNs) / 1e9);
    const double applyRate = double(changes) / (double(applyNs) / 1e9);
    std::printf("first sync of %lld changes in pages of %d\n", static_cast<long long>(changes),
                HubClient::pullLimit);
    std::printf("  applier alone, from memory:   %8.0f changes/s (%.2f s)\n", applyRate, applyNs / 1e9);
    std::printf("  first sync over loopback:     %8.0f changes/s (%.2f s)  %5.1f %%\n", syncRate,
                syncNs / 1e9, 100.0 * syncRate / applyRate);
    reportResult(benchGoals::firstSync, syncRate, applyRate, "changes/s");
    return 0;
}
