#include "sync/OutboxPush.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "sync/ClockDriftRefusal.h"
#include "sync/OutboxChange.h"

QCoro::Task<void> pushPendingOutbox(AppDatabase& database,
                                    QString target,
                                    QString deviceId,
                                    PushSender send,
                                    std::function<bool()> keepGoing)
{
    const QString driftReason = QStringLiteral("CLOCK_DRIFT");
    const auto stop = [&keepGoing] { return keepGoing && !keepGoing(); };
    qint64 afterSeq = 0;
    bool driftRefused = false;
    for (;;) {
        SqlParams params{SqlValue(target),
                         SqlValue(afterSeq)}; // named: braced lists inside co_await trip g++ 12
        const QList<OutboxEntry> rows = co_await database.select(
            database.outbox(),
            QStringLiteral("WHERE target = ? AND status = 'PENDING' AND seq > ? ORDER BY seq LIMIT %1")
                .arg(outboxPushBatchSize),
            params);
        if (stop() || rows.isEmpty())
            break;
        PushRequest request{deviceId, {}};
        request.changes.reserve(rows.size());
        for (const OutboxEntry& row : rows)
            request.changes.append(changeFromOutboxRow(row));
        const PushOutcome outcome = co_await send(std::move(request));
        if (stop())
            co_return;

        QList<std::pair<qint64, QString>> marks; // seq, new status
        marks.reserve(rows.size());
        for (const OutboxEntry& row : rows) {
            const auto reason = outcome.rejected.constFind(row.changeId);
            if (reason == outcome.rejected.constEnd()) {
                marks.append({row.seq, QStringLiteral("SENT")});
            } else if (*reason == driftReason) {
                marks.append({row.seq, QStringLiteral("PENDING")});
                driftRefused = true;
            } else {
                marks.append({row.seq, QStringLiteral("REJECTED")});
            }
        }
        // Named: a lambda made inside a co_await expression is destroyed twice by g++ 12.
        std::function<void(Connection&)> mark = [marks](Connection& connection) {
            for (const auto& [seq, status] : marks)
                connection.execute(
                    QStringLiteral("UPDATE outbox SET status = ?, attempts = attempts + 1 WHERE seq = ?"),
                    {status, seq});
        };
        co_await database.transaction(std::move(mark));
        if (stop())
            co_return;
        afterSeq = rows.last().seq;
        if (rows.size() < outboxPushBatchSize)
            break;
    }
    if (driftRefused)
        throw ClockDriftRefusal(QStringLiteral("değişiklikler saat farkı yüzünden reddedildi"));
}
