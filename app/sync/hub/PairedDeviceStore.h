#pragma once

// The main register's list of paired devices (`paired_devices`, local to it) and the pairing
// transaction that also writes the device's replicated `devices` row through the write path.
#include "core/enums/DeviceMode.h"
#include "data/tables/PairedDevicesTable.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppDatabase;
class Connection;
class SyncWriteContext;

class PairedDeviceStore
{
public:
    // The database and the context must outlive the tasks.
    PairedDeviceStore(AppDatabase& database, SyncWriteContext& writeContext);

    // The active device with that token hash, after noting when and from where it was seen (a
    // plain update of the local table); none when no active device has it.
    QCoro::Task<std::optional<PairedDevice>> authenticate(QString tokenHash,
                                                          qint64 now,
                                                          std::optional<QString> address);
    // The same on the database worker, inside the caller's transaction: a request's work may
    // share the lookup's trip to the worker.
    static std::optional<PairedDevice> authenticateIn(Connection& connection,
                                                      const QString& tokenHash,
                                                      qint64 now,
                                                      const std::optional<QString>& address);
    QCoro::Task<std::optional<PairedDevice>> findActive(QString deviceId);
    QCoro::Task<QList<PairedDevice>> activeDevices();

    // One transaction: the device's prefix, its `devices` row through the write path, and its
    // `paired_devices` row inserted or overwritten (keeping when and where it was last seen).
    // Returns the prefix.
    QCoro::Task<QString> registerDevice(QString deviceId,
                                        QString name,
                                        DeviceMode mode,
                                        QString tokenHash,
                                        qint64 pairedAt);
    // A caller-ID phone: only its `paired_devices` row, mode "CALLER", prefix "-".
    QCoro::Task<void> registerCaller(QString deviceId, QString name, QString tokenHash, qint64 pairedAt);
    // Sets `revoked_at`; false when the device has no row.
    QCoro::Task<bool> revoke(QString deviceId, qint64 now);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writeContext;
};

// "G" + n for waiter devices, "K" + n for the others: the device's own live prefix when it has the
// right letter, else the smallest n whose prefix no live `devices` row holds. On the worker.
[[nodiscard]] QString allocateDevicePrefix(Connection& connection, const QString& deviceId, DeviceMode mode);

// The mode stored for a caller-ID phone.
inline const QString callerMode = QStringLiteral("CALLER");
