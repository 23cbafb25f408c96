#pragma once

// Applies changes that arrive from other devices, last writer wins on the clock. On the main
// register (hub mode) it also refuses what the sending device may not do (each refusal leaves a
// `conflicts` row and re-stamps the main register's own state so the sender converges on it),
// skips change ids it has applied before, and queues every applied change for the cloud.
// Refusals are results; anything malformed (a bad clock text, a column the table does not
// declare, a missing ticket status) fails the whole batch and nothing of it is written.
#include "core/enums/DeviceMode.h"
#include "core/time/Clock.h"
#include "data/ValueMap.h"
#include "sync/ChangeRecord.h"
#include "sync/PushResponse.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <optional>

class AppDatabase;
class Connection;
class SyncWriteContext;
class TableDefinition;

class RemoteChangeApplier
{
public:
    // The database, the context and the applier must outlive the tasks the applier starts.
    RemoteChangeApplier(AppDatabase& database,
                        SyncWriteContext& context,
                        bool hubMode,
                        std::shared_ptr<const Clock> clock);

    [[nodiscard]] bool hubMode() const { return m_hubMode; }

    // The batch in one transaction: every accepted write, conflict row, clock store and outbox
    // row commits together, or none does.
    QCoro::Task<PushResponse> applyIncomingChanges(QList<ChangeRecord> changes,
                                                   DeviceMode senderMode = DeviceMode::hub);

    // --- On the database worker, inside the caller's transaction. ---
    PushResponse applyAll(Connection& connection, const QList<ChangeRecord>& changes, DeviceMode senderMode);
    // No reason when accepted (applied, or already applied, or older than the local row).
    std::optional<QString> applyOne(Connection& connection,
                                    const ChangeRecord& change,
                                    DeviceMode senderMode);
    std::optional<QString> validate(Connection& connection,
                                    const ChangeRecord& change,
                                    DeviceMode senderMode,
                                    const std::optional<ValueMap>& local);

    // The replicated table of that SQL name, or null.
    [[nodiscard]] const TableDefinition* findSyncedTable(QStringView sqlName) const;
    bool changeIdSeen(Connection& connection, const QString& changeId);
    // The stored row as read (booleans as 0 or 1), or none.
    std::optional<ValueMap> selectRowById(Connection& connection,
                                          const TableDefinition& table,
                                          const QString& rowId);
    // INSERT OR REPLACE of the whole row; only the table's declared columns, with bound values.
    void writeRawRow(Connection& connection, const TableDefinition& table, const ValueMap& data);
    void forwardToCloud(Connection& connection,
                        const QString& changeId,
                        const ValueMap& data,
                        const QString& hlc,
                        const QString& op,
                        const QString& rowId,
                        const QString& tableName,
                        const QString& status = QStringLiteral("PENDING"));
    void recordConflict(Connection& connection,
                        const ChangeRecord& change,
                        const std::optional<ValueMap>& local,
                        const QString& reason);
    void reemitLocalState(Connection& connection,
                          const TableDefinition& table,
                          const ChangeRecord& change,
                          const std::optional<ValueMap>& local);

private:
    // A change's values by the table's column index; null where the change has no value.
    using RowValues = QVarLengthArray<const SqlValue*, 64>;

    ValueMap declaredColumns(const TableDefinition& table, const ValueMap& data) const;
    // The same into `values`; a name the table does not declare throws FormatError.
    void declaredColumns(const TableDefinition& table, const ValueMap& data, RowValues& values) const;
    void writeRawRow(Connection& connection, const TableDefinition& table, const RowValues& values);
    // Whether the row exists, and its clock text (none when null).
    bool selectHlcById(Connection& connection,
                       const TableDefinition& table,
                       const QString& rowId,
                       std::optional<QString>& hlc);

    AppDatabase& m_database;
    SyncWriteContext& m_context;
    bool m_hubMode;
    std::shared_ptr<const Clock> m_clock;
    // INSERT OR REPLACE statements by table and column set; used on the database worker only.
    mutable const TableDefinition* m_lastTable = nullptr; // the table the last change named
};
