/*
 * Keeps the paired devices' rows: pairing inserts or overwrites one, authentication looks one up
 * by token hash, and revoking stamps it instead of deleting it. Lookups see only rows whose
 * `revoked_at` is null, so a revoked device stops authenticating until it is paired again. Work of
 * several steps goes as one job into a database transaction, while single reads and updates are
 * handed to the database directly. Jobs own copies of their arguments, because they run apart from
 * the coroutine's caller.
 */
#include "sync/hub/PairedDeviceStore.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/DevicesTable.h"
#include "data/tables/PairedDevicesTable.h"
#include "sync/SyncWriteContext.h"

#include <QSet>

#include <functional>

namespace {

// Writes the row for both kinds of pairing, replacing an earlier row of the same device. The
// columns for when and where it was last seen are left unset in the companion, so an overwrite
// keeps them.
void upsertPairedDevice(Connection& connection,
                        const QString& deviceId,
                        const QString& name,
                        const QString& mode,
                        const QString& tokenHash,
                        const QString& prefix,
                        qint64 pairedAt)
{
    PairedDevicesCompanion row;
    row.deviceId = deviceId;
    row.name = name;
    row.mode = mode;
    row.tokenHash = tokenHash;
    row.devicePrefix = prefix;
    row.pairedAt = pairedAt;
    // An explicit null, unlike an unset field, is written: pairing a revoked device again makes it
    // active. Without this line the old revocation would survive the overwrite and the new token
    // would never authenticate.
    row.revokedAt = std::optional<qint64>();
    connection.insertOrUpdate(PairedDevicesTable(), row);
}

} // namespace

PairedDeviceStore::PairedDeviceStore(AppDatabase& database, SyncWriteContext& writeContext)
    : m_database(database)
    , m_writeContext(writeContext)
{
}

QCoro::Task<std::optional<PairedDevice>> PairedDeviceStore::authenticate(QString tokenHash,
                                                                         qint64 now,
                                                                         std::optional<QString> address)
{
    // A lambda inside a co_await expression is destroyed twice by GCC 12: name it first.
    std::function<std::optional<PairedDevice>(Connection&)> job =
        [tokenHash = std::move(tokenHash), now, address = std::move(address)](Connection& c) {
            return authenticateIn(c, tokenHash, now, address);
        };
    co_return co_await m_database.transaction(std::move(job));
}

std::optional<PairedDevice> PairedDeviceStore::authenticateIn(Connection& connection,
                                                              const QString& tokenHash,
                                                              qint64 now,
                                                              const std::optional<QString>& address)
{
    // The row is read before the update below, so the device returned still carries the previous
    // sighting, not `now`.
    const PairedDevicesTable table;
    std::optional<PairedDevice> device =
        connection.selectOne(table, u"WHERE token_hash = ? AND revoked_at IS NULL", {tokenHash});
    if (!device)
        return device;
    PairedDevicesCompanion seen;
    seen.lastSeenAt = std::optional<qint64>(now);
    seen.lastAddress = address;
    // Addressed by device id, so just the row found above is touched.
    connection.update(table, seen, u"device_id = ?", {device->deviceId});
    return device;
}

QCoro::Task<std::optional<PairedDevice>> PairedDeviceStore::findActive(QString deviceId)
{
    // (Literals and braced lists inside a co_await expression trip GCC 12.)
    QString clauses = QStringLiteral("WHERE device_id = ? AND revoked_at IS NULL");
    SqlParams params{std::move(deviceId)};
    auto reading = m_database.selectOne(PairedDevicesTable(), std::move(clauses), std::move(params));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<PairedDevice>> PairedDeviceStore::activeDevices()
{
    QString clauses = QStringLiteral("WHERE revoked_at IS NULL");
    auto reading = m_database.select(PairedDevicesTable(), std::move(clauses));
    co_return co_await std::move(reading);
}

QCoro::Task<QString> PairedDeviceStore::registerDevice(QString deviceId,
                                                       QString name,
                                                       DeviceMode mode,
                                                       QString tokenHash,
                                                       qint64 pairedAt)
{
    // Plain pointers are taken first so that the job captures these and copies of the arguments,
    // not `this`.
    SyncWriteContext* context = &m_writeContext;
    const DevicesTable* devices = &m_database.devices();
    std::function<QString(Connection&)> job = [=](Connection& c) {
        // Choosing the prefix and writing it share one transaction, so no other pairing can take
        // the same prefix in between. If a later step throws, neither row should remain.
        const QString prefix = allocateDevicePrefix(c, deviceId, mode);
        DevicesCompanion values;
        values.name = name;
        values.mode = enumCode(mode);
        values.devicePrefix = prefix;
        // The replicated row goes through the write context, whereas the paired row below is local
        // and is written directly.
        context->recordUpsert(c, *devices, values, deviceId);
        upsertPairedDevice(c, deviceId, name, enumCode(mode), tokenHash, prefix, pairedAt);
        return prefix;
    };
    co_return co_await m_database.transaction(std::move(job));
}

QCoro::Task<void> PairedDeviceStore::registerCaller(QString deviceId,
                                                    QString name,
                                                    QString tokenHash,
                                                    qint64 pairedAt)
{
    std::function<void(Connection&)> job = [=](Connection& c) {
        // No `devices` row is written, so the "-" takes no part in prefix allocation.
        upsertPairedDevice(c, deviceId, name, callerMode, tokenHash, QStringLiteral("-"), pairedAt);
    };
    co_await m_database.transaction(std::move(job));
}

QCoro::Task<bool> PairedDeviceStore::revoke(QString deviceId, qint64 now)
{
    // Only the revocation time is set; name, token hash and prefix stay in the row. The condition
    // does not ask whether the row is already revoked, so a second call moves the time and again
    // returns true.
    PairedDevicesCompanion revoked;
    revoked.revokedAt = std::optional<qint64>(now);
    QString where = QStringLiteral("device_id = ?");
    SqlParams params{std::move(deviceId)};
    auto writing =
        m_database.update(PairedDevicesTable(), std::move(revoked), std::move(where), std::move(params));
    const int changed = co_await std::move(writing);
    co_return changed > 0;
}

// Must run in the transaction that stores the result, or two devices could be given the same
// prefix. With K1 and K3 live, a new terminal gets K2, the first gap. A device holding K1 that
// comes back as a waiter does not keep it: with G1 taken by another, it gets G2.
QString allocateDevicePrefix(Connection& connection, const QString& deviceId, DeviceMode mode)
{
    const QString letter = mode == DeviceMode::waiter ? QStringLiteral("G") : QStringLiteral("K");
    QSet<QString> taken;
    // Deleted devices are left out, so their prefixes become free for others.
    for (const Device& device : connection.select(DevicesTable(), u"WHERE deleted_at IS NULL")) {
        if (device.id == deviceId && device.devicePrefix.startsWith(letter))
            return device.devicePrefix;
        taken.insert(device.devicePrefix);
    }
    // Ends at the latest one past the number of live rows, since `taken` is finite.
    for (int n = 1;; ++n) {
        const QString prefix = letter + QString::number(n);
        if (!taken.contains(prefix))
            return prefix;
    }
}
