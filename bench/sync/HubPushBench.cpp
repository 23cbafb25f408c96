// Prints changes per second that the hub takes from pushes of 200 changes over loopback HTTP next
// to its change applier taking the same batches directly, in the same run (goal: HTTP at least
// 70 % of the applier alone).
#include "HubBench.h"
#include "ProductChanges.h"
#include "sync/PushRequest.h"
#include "sync/RemoteChangeApplier.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int batchSize = 200;
constexpr int rounds = 30;
constexpr int warmUpRounds = 3;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    hubbench::HubDatabase alone(hubbench::folder(dir, QStringLiteral("alone")));
    RemoteChangeApplier applier(alone.database, alone.context, true, SystemClock::shared());
    hubbench::LoopbackHub hub(hubbench::folder(dir, QStringLiteral("hub")));

    qint64 aloneNs = 0;
    qint64 httpNs = 0;
    QElapsedTimer timer;
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        const QList<ChangeRecord> batch = productChanges(batchSize, hub.terminalId);
        const QByteArray body = PushRequest{hub.terminalId, batch}.toJson();

        timer.start();
        const PushResponse direct = awaitTask(applier.applyIncomingChanges(batch, DeviceMode::terminal));
        const qint64 directNs = timer.nsecsElapsed();

        timer.start();
        const hubbench::Answer answer =
            hubbench::call(hub.network, "POST", hub.url(QStringLiteral("/sync/push")), body, hub.token);
        const qint64 overHttpNs = timer.nsecsElapsed();

        if (direct.accepted.size() != batchSize || answer.status != 200 ||
            PushResponse::fromJson(QJsonDocument::fromJson(answer.body).object()).accepted.size() !=
                batchSize) {
            std::fprintf(stderr, "a push was not taken whole (status %d)\n", answer.status);
            return 1;
        }
        if (round >= warmUpRounds) {
            aloneNs += directNs;
            httpNs += overHttpNs;
        }
    }
    const double changes = double(rounds) * batchSize;
    const double aloneRate = changes * 1e9 / double(aloneNs);
    const double httpRate = changes * 1e9 / double(httpNs);
    std::printf("%d pushes of %d changes (products, whole rows), hub mode\n", rounds, batchSize);
    std::printf("  change applier alone:      %9.0f changes/s\n", aloneRate);
    std::printf("  POST /sync/push over HTTP: %9.0f changes/s\n", httpRate);
    std::printf("  HTTP / applier alone:      %9.1f %% (goal: at least 70 %%)\n",
                100.0 * httpRate / aloneRate);
    return 0;
}
