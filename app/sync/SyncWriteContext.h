#pragma once

// The one way to write a replicated row. Each write, in one transaction: ticks the device clock,
// stamps the row's envelope (id, branch, times, clock, origin device), inserts or updates the row,
// stores the clock in `hlc_state` and appends one PENDING `outbox` row carrying the whole row.
// Either all of it commits or none of it does. Inside a transaction the clock row is written once,
// with the transaction's last clock, just before it commits.
//
// Two ways to call it:
// - as its own transaction: `co_await context.recordUpsert(db.products(), changes)`;
// - inside a transaction the caller already runs on the database worker, to group several writes:
//   `std::function<void(Connection&)> job = [&](Connection& c) { context.recordUpsert(c, ...); ... };`
//   then `co_await db.transaction(std::move(job))` (named: g++ 12 destroys a lambda inside a
//   co_await expression twice).
// The context must outlive the tasks it starts.
#include "core/DeviceIdentity.h"
#include "core/enums/DeviceMode.h"
#include "core/time/Clock.h"
#include "core/time/HlcClock.h"
#include "core/time/SystemClock.h"
#include "data/DataFwd.h"
#include "data/TableDefinition.h"
#include "data/ValueMap.h"
#include "sync/ChangeOp.h"
#include "sync/OutboxTarget.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class SyncWriteContext
{
public:
    SyncWriteContext(AppDatabase& database,
                     DeviceIdentity identity,
                     OutboxTarget outboxTarget,
                     std::shared_ptr<const Clock> clock = SystemClock::shared());
    ~SyncWriteContext();
    SyncWriteContext(const SyncWriteContext&) = delete;
    SyncWriteContext& operator=(const SyncWriteContext&) = delete;

    // The cloud on the main register (mode hub or not set), the main register on terminals and
    // waiter devices.
    [[nodiscard]] static OutboxTarget outboxTargetFor(std::optional<DeviceMode> mode);

    [[nodiscard]] AppDatabase& database() const;
    [[nodiscard]] const QString& deviceId() const;
    [[nodiscard]] const QString& branchId() const;
    [[nodiscard]] OutboxTarget outboxTarget() const;
    // The device mode changed: writes that start afterwards queue for the new target, rows
    // already queued keep theirs.
    void setOutboxTarget(OutboxTarget target);
    [[nodiscard]] const std::shared_ptr<const Clock>& clock() const;

    // --- Each its own transaction; the row id is returned once it has committed. ---

    // Creates or changes a row: exactly the given columns are written (absent ones keep their
    // value on update and take their defaults on insert). Without a row id a new id is made.
    QCoro::Task<QString> recordUpsert(const TableDefinition& table,
                                      ValueMap values,
                                      std::optional<QString> rowId = std::nullopt);
    // The present slots of a change set (`TicketsCompanion`, ...).
    template <typename Companion>
    requires requires(const Companion& c) { c.toColumns(); }
    QCoro::Task<QString> recordUpsert(const TableDefinition& table,
                                      const Companion& changes,
                                      std::optional<QString> rowId = std::nullopt)
    {
        return recordUpsert(table, changes.toColumns(), std::move(rowId));
    }
    // Sets `deleted_at` to now; the row must exist ("Silinecek satır yok: table/id").
    QCoro::Task<QString> softDeleteRow(const TableDefinition& table, QString rowId);
    QCoro::Task<QString> writeChange(const TableDefinition& table,
                                     ValueMap values,
                                     QString rowId,
                                     ChangeOp op);
    // Ticks and stores the clock; returns its text.
    QCoro::Task<QString> nextHlcString();
    // Merges a remote clock text and stores the result. Throws ClockDriftException (nothing
    // stored) or FormatError for a malformed text.
    QCoro::Task<void> receiveRemoteHlc(QString remote);

    // --- Inside a transaction on the database worker. ---

    QString recordUpsert(Connection& connection,
                         const TableDefinition& table,
                         const ValueMap& values,
                         std::optional<QString> rowId = std::nullopt);
    template <typename Companion>
    requires requires(const Companion& c) { c.toColumns(); }
    QString recordUpsert(Connection& connection,
                         const TableDefinition& table,
                         const Companion& changes,
                         std::optional<QString> rowId = std::nullopt)
    {
        return recordUpsert(connection, table, changes.toColumns(), std::move(rowId));
    }
    QString softDeleteRow(Connection& connection, const TableDefinition& table, const QString& rowId);
    QString writeChange(Connection& connection,
                        const TableDefinition& table,
                        const ValueMap& values,
                        const QString& rowId,
                        ChangeOp op);
    // The clock, read from `hlc_state` on first use (with this device's node id) and kept.
    HlcClock& loadHlcClock(Connection& connection);
    void persistHlc(Connection& connection, const HlcTimestamp& value);
    QString nextHlcString(Connection& connection);
    HlcTimestamp receiveRemoteHlc(Connection& connection, const QString& remote);
    // The same for a clock already parsed.
    HlcTimestamp receiveRemoteHlc(Connection& connection, const HlcTimestamp& remote);

    struct State; // shared with the worker jobs

private:
    std::shared_ptr<State> m_state;
};

// Throws InvalidArgument(table name + " senkronize bir tablo değil") unless the table is
// replicated and has a text `id` column.
void requireSyncedTable(const TableDefinition& table);

// Empties every table but `hlc_state`, in one transaction, before a device pairs with a main
// register. The clock survives, so stamps made afterwards stay above every earlier one.
QCoro::Task<void> wipeLocalData(AppDatabase& database);
