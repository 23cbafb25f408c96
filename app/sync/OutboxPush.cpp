/*
 * Drains the pending outbox rows of one target in a loop: read a batch, send it, mark its rows by
 * the answer, then read on above the last seq. The cursor `afterSeq` moves the loop forward, and
 * `driftRefused` remembers a drift refusal until the loop is over, when it is thrown.
 */
#include "sync/OutboxPush.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/OutboxTable.h"
#include "sync/ClockDriftRefusal.h"
#include "sync/Outbox.h"
#include "sync/OutboxChange.h"
#include "sync/RejectReason.h"

QCoro::Task<void> pushPendingOutbox(AppDatabase& database,
                                    OutboxTarget target,
                                    QString deviceId,
                                    PushSender send,
                                    std::function<bool()> keepGoing)
{
    const QString driftReason = QString::fromLatin1(enumEntry(RejectReason::clockDrift).code);
    using Column = OutboxTable::Meta::Idx;
    const QStringList& columns = OutboxTable::Meta::layout().quotedNames;
    // The three column names are filled in together; the batch size then takes %4, the lowest
    // marker left.
    const QString pendingClauses =
        QStringLiteral("WHERE %1 = ? AND %2 = ? AND %3 > ? ORDER BY %3 LIMIT %4")
            .arg(columns[Column::target], columns[Column::status], columns[Column::seq])
            .arg(outboxPushBatchSize);
    const auto stop = [&keepGoing] { return keepGoing && !keepGoing(); };
    // The query reads only above this seq, so rows left pending by a drift refusal do not come
    // back. If a batch ends at seq 950, the next one starts above 950.
    qint64 afterSeq = 0;
    bool driftRefused = false;
    for (;;) {
        SqlParams params{SqlValue(enumCode(target)), SqlValue(enumCode(OutboxStatus::pending)),
                         SqlValue(afterSeq)}; // named: braced lists inside co_await trip g++ 12
        const QList<OutboxEntry> rows = co_await database.select(database.outbox(), pendingClauses, params);
        // Leaves the loop, not the function, so that a drift refusal from an earlier batch is
        // still thrown below.
        if (stop() || rows.isEmpty())
            break;
        PushRequest request{deviceId, {}};
        request.changes.reserve(rows.size());
        for (const OutboxEntry& row : rows)
            request.changes.append(changeFromOutboxRow(row));
        const PushOutcome outcome = co_await send(std::move(request));
        if (stop())
            co_return;

        QList<std::pair<qint64, OutboxStatus>> marks; // seq, new status
        marks.reserve(rows.size());
        for (const OutboxEntry& row : rows) {
            const auto reason = outcome.rejected.constFind(row.changeId);
            if (reason == outcome.rejected.constEnd()) {
                marks.append({row.seq, OutboxStatus::sent});
            } else if (*reason == driftReason) {
                // The status does not change, but marking the row still counts the attempt.
                marks.append({row.seq, OutboxStatus::pending});
                driftRefused = true;
            } else {
                marks.append({row.seq, OutboxStatus::rejected});
            }
        }
        // Named: a lambda made inside a co_await expression is destroyed twice by g++ 12.
        std::function<void(Connection&)> mark = [marks](Connection& connection) {
            for (const auto& [seq, status] : marks)
                markOutboxRow(connection, seq, status);
        };
        co_await database.transaction(std::move(mark));
        if (stop())
            co_return;
        afterSeq = rows.last().seq;
        // A batch of fewer than 200 rows had reached the end of the queue; a full one calls for
        // another read.
        if (rows.size() < outboxPushBatchSize)
            break;
    }
    if (driftRefused)
        throw ClockDriftRefusal(QStringLiteral("değişiklikler saat farkı yüzünden reddedildi"));
}
