// Prints changes per second that the hub takes from pushes of 200 changes over loopback HTTP next
// to its change applier taking the same batches directly, in the same run (goal: HTTP at least
// 70 % of the applier alone). The hub serves from a thread of its own, as it runs on a machine of
// its own; it is called by a lean client, which shows the hub's own share, by the client a device
// pushes with (HubClient), and by QNetworkAccessManager alone. They take turns batch by batch, and
// the medians are compared, so that a moment of load on a shared machine does not decide the figure.
// The floor row adds up what no push over HTTP can go below, each step's median: the applier alone,
// the hub's reading of the body, and a bare HTTP exchange of the same sizes with a server on a
// thread of its own.
#include "../support/BenchGoals.h"
#include "../support/OnItsOwnThread.h"
#include "../support/ServiceBenchProcess.h"
#include "HubBench.h"
#include "ProductChanges.h"
#include "sync/ChangeBodyReader.h"
#include "sync/PushRequest.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/client/HubClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int batchSize = 200;
constexpr int rounds = 50;
constexpr int warmUpRounds = 3;

double medianRate(std::vector<qint64> nanoseconds)
{
    std::nth_element(nanoseconds.begin(), nanoseconds.begin() + nanoseconds.size() / 2, nanoseconds.end());
    return batchSize * 1e9 / double(nanoseconds[nanoseconds.size() / 2]);
}

bool takenWhole(const hubbench::Answer& answer)
{
    return answer.status == 200 &&
           PushResponse::fromJson(QJsonDocument::fromJson(answer.body).object()).accepted.size() == batchSize;
}

QByteArray pushBody(const QString& terminalId, const QString& branch)
{
    return PushRequest{terminalId, productChanges(batchSize, terminalId, branch)}.toJson();
}

} // namespace

int main(int argc, char** argv)
{
    ServiceBenchProcess process(argc, argv);
    QTemporaryDir& dir = process.dir;
    OnItsOwnThread<hubbench::LoopbackHub> hubThread(hubbench::folder(dir, QStringLiteral("hub")));
    const hubbench::LoopbackHub& hub = hubThread.object();
    // The same branch as the hub's, whose rows the applier takes.
    const QString branch = hub.context.branchId();
    QNetworkAccessManager network;
    HubClient client(QStringLiteral("127.0.0.1"), hub.port, hub.token);
    std::unique_ptr<OnItsOwnThread<hubbench::BareHttpServer>> bare;
    std::unique_ptr<hubbench::LeanClient> bareClient;
    hubbench::HubDatabase alone(hubbench::folder(dir, QStringLiteral("alone")), branch);
    RemoteChangeApplier applier(alone.database, alone.context, true, SystemClock::shared());
    hubbench::LeanClient lean(hub.port);

    std::vector<qint64> aloneNs;
    std::vector<qint64> leanNs;
    std::vector<qint64> readingNs;
    std::vector<qint64> bareNs;
    std::vector<qint64> clientNs;
    std::vector<qint64> libraryNs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        const QList<ChangeRecord> batch = productChanges(batchSize, hub.terminalId, branch);
        const QByteArray body = PushRequest{hub.terminalId, batch}.toJson();
        if (round == 0)
            std::printf("one push: %lld bytes of JSON\n", static_cast<long long>(body.size()));
        // The same kind of batch again for each other turn: the hub takes each change once.
        const QByteArray clientBody = pushBody(hub.terminalId, branch);
        const QByteArray libraryBody = pushBody(hub.terminalId, branch);

        // The hub's own first step, timed apart to show its share: reading the body.
        timer.start();
        const PushRequest read = readPushRequest(body);
        const qint64 readNs = timer.nsecsElapsed();
        if (!bare) {
            // Answers as the hub does: every change taken.
            QStringList taken;
            for (const ChangeRecord& change : read.changes)
                taken.append(change.changeId);
            bare = std::make_unique<OnItsOwnThread<hubbench::BareHttpServer>>(
                PushResponse{taken, {}, 1}.toJson(), QByteArray());
            bareClient = std::make_unique<hubbench::LeanClient>(bare->object().port());
        }

        timer.start();
        const PushResponse direct = awaitTask(applier.applyIncomingChanges(batch, DeviceMode::terminal));
        const qint64 directNs = timer.nsecsElapsed();

        timer.start();
        const hubbench::Answer byBare =
            bareClient->send("POST", QStringLiteral("/sync/push"), body, hub.token);
        const qint64 overBareNs = timer.nsecsElapsed();

        timer.start();
        const hubbench::Answer byLean = lean.send("POST", QStringLiteral("/sync/push"), body, hub.token);
        const qint64 overLeanNs = timer.nsecsElapsed();

        // The body as a device's push sends it (HubClient::push writes it from its request).
        timer.start();
        const QJsonObject byClient =
            awaitTask(client.request(QByteArrayLiteral("POST"), QStringLiteral("/sync/push"), clientBody));
        const qint64 overClientNs = timer.nsecsElapsed();

        timer.start();
        const hubbench::Answer byLibrary =
            hubbench::call(network, "POST", hub.url(QStringLiteral("/sync/push")), libraryBody, hub.token);
        const qint64 overLibraryNs = timer.nsecsElapsed();

        if (direct.accepted.size() != batchSize || !takenWhole(byBare) || !takenWhole(byLean) ||
            !takenWhole(byLibrary) || PushResponse::fromJson(byClient).accepted.size() != batchSize) {
            std::fprintf(stderr, "a push was not taken whole (status %d, %d)\n", byLean.status,
                         byLibrary.status);
            return 1;
        }
        if (round >= warmUpRounds) {
            aloneNs.push_back(directNs);
            leanNs.push_back(overLeanNs);
            clientNs.push_back(overClientNs);
            readingNs.push_back(readNs);
            bareNs.push_back(overBareNs);
            libraryNs.push_back(overLibraryNs);
        }
    }
    const double aloneRate = medianRate(aloneNs);
    const double leanRate = medianRate(leanNs);
    const double clientRate = medianRate(clientNs);
    // Each step's median, added: a sum of three timings each round would add their noise too.
    const double floorRate = 1.0 / (1.0 / aloneRate + 1.0 / medianRate(readingNs) + 1.0 / medianRate(bareNs));
    const double libraryRate = medianRate(libraryNs);
    std::printf("%d pushes of %d changes (products, whole rows), hub mode; medians\n", rounds, batchSize);
    std::printf("  change applier alone:                  %9.0f changes/s\n", aloneRate);
    std::printf("  one push, median ms: the applier alone %.3f, the hub's reading of the body %.3f, a bare "
                "loopback exchange %.3f; floor (their sum) %.3f\n",
                batchSize * 1e3 / aloneRate, batchSize * 1e3 / medianRate(readingNs),
                batchSize * 1e3 / medianRate(bareNs), batchSize * 1e3 / floorRate);
    std::printf("  floor:                                 %9.0f changes/s  %5.1f %%\n", floorRate,
                100.0 * floorRate / aloneRate);
    std::printf("  POST /sync/push, lean client:          %9.0f changes/s  %5.1f %%\n", leanRate,
                100.0 * leanRate / aloneRate);
    std::printf("  POST /sync/push, HubClient:             %9.0f changes/s  %5.1f %%\n", clientRate,
                100.0 * clientRate / aloneRate);
    std::printf("  POST /sync/push, QNetworkAccessManager: %8.0f changes/s  %5.1f %%\n", libraryRate,
                100.0 * libraryRate / aloneRate);
    reportResult(benchGoals::hubPushLean, leanRate, aloneRate, "changes/s");
    reportResult(benchGoals::hubPushClient, clientRate, aloneRate, "changes/s");
    reportResult(benchGoals::hubPushFloor, floorRate, aloneRate, "changes/s");
    reportResult(benchGoals::hubPushLibrary, libraryRate, aloneRate, "changes/s");
    return 0;
}
