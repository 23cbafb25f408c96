#include "shell/DeviceIdentityBootstrap.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "core/errors/FormatError.h"
#include "core/logging/FileLogger.h"
#include "core/time/HlcTimestamp.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/DbError.h"
#include "data/ResultRow.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/HlcStateTable.h"
#include "shell/setup/DatabaseSeeder.h"
#include "shell/setup/SeedPins.h"
#include "sync/SyncWriteContext.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace {

const QString deviceIdKey = QStringLiteral("device.id");
const QString branchIdKey = QStringLiteral("device.branchId");

// The node of the clock that this database stored last: the id of the device that wrote it,
// since merging a remote clock keeps the local node. Empty when there is no usable clock.
QCoro::Task<QString> storedClockNode(AppDatabase& database)
{
    const QList<HlcStateRow> rows = co_await database.select(database.hlcState());
    if (rows.isEmpty())
        co_return QString();
    try {
        co_return HlcTimestamp::parse(rows.first().lastHlc).nodeId();
    } catch (const FormatError&) {
        co_return QString();
    }
}

// The tables of `tables` that hold no row at all, deleted rows included; one read for all of
// them, as it runs before the first picture of every start.
QCoro::Task<QStringList> emptyTables(AppDatabase& database, QList<const TableDefinition*> tables)
{
    QStringList checks;
    for (const TableDefinition* table : tables)
        checks.append(
            QStringLiteral("EXISTS (SELECT 1 FROM \"%1\") AS \"%1\"").arg(table->actualTableName()));
    auto reading = database.query(QStringLiteral("SELECT ") + checks.join(QStringLiteral(", ")));
    const QList<ResultRow> rows = co_await std::move(reading);
    QStringList empty;
    for (const TableDefinition* table : tables) {
        if (rows.isEmpty() || rows.first().value(table->actualTableName()).toInteger() == 0)
            empty.append(table->actualTableName());
    }
    co_return empty;
}

// A device whose setup was completed before its database was made (a restore onto a new file)
// gets the sample restaurant along with the base data.
bool seedsDemoData(const Preferences& prefs)
{
    return prefs.boolValue(QStringLiteral("device.setupCompleted")).value_or(false);
}

[[noreturn]] void refuseDamaged(const AppDatabase& database, const QString& problem)
{
    throw DbError(SQLITE_CORRUPT, SQLITE_CORRUPT,
                  QStringLiteral("The database file %1 %2; it was left untouched. Restore a backup.")
                      .arg(QDir::toNativeSeparators(database.filePath()), problem));
}

} // namespace

QCoro::Task<DeviceIdentity> bootstrapDeviceIdentity(AppDatabase& database,
                                                    Preferences& prefs,
                                                    const TokenStore& tokens,
                                                    QString appDataFolder,
                                                    std::optional<EarlySeedPinHashing> earlyHashing)
{
    QString deviceId = prefs.stringValue(deviceIdKey).value_or(QString());
    if (deviceId.isEmpty()) {
        // Lost preferences must not make this a new device: its rows, outbox and clock carry
        // its id, which the clock state keeps.
        deviceId = co_await storedClockNode(database);
        if (deviceId.isEmpty())
            deviceId = newId();
        else
            logWarning(
                QStringLiteral("Cihaz kimliği tercihlerde yoktu; veritabanının saatinden geri alındı: ") +
                deviceId);
        prefs.setString(deviceIdKey, deviceId);
    }

    // Both reads are handed to the worker at once, so it answers them in one go.
    auto reading = database.select(database.branches(), QStringLiteral("WHERE deleted_at IS NULL"));
    auto checking = emptyTables(database, DatabaseSeeder::baseTables(database));
    const QList<Branch> branches = co_await std::move(reading);
    const QStringList unseeded = co_await std::move(checking);
    const std::optional<QString> storedBranch = prefs.stringValue(branchIdKey);
    const bool hasStoredBranch = storedBranch && !storedBranch->isEmpty();

    // A device paired to a main register keeps the branch it was given, even before that
    // branch's row has arrived.
    const bool paired = tokens.readToken(QString::fromLatin1(TokenStore::hubToken)).has_value() &&
                        prefs.stringValue(QStringLiteral("device.mode")) != QStringLiteral("HUB");
    if (paired && hasStoredBranch)
        co_return DeviceIdentity{deviceId, *storedBranch};

    // Every branch of its own holds the base seed, and the program never removes those rows; a
    // database without them was damaged outside the program, and seeding it again would mix
    // two branches.
    QString branchId;
    if (!branches.isEmpty()) {
        if (!unseeded.isEmpty())
            refuseDamaged(database,
                          QStringLiteral("has lost the rows that every branch starts with (no rows in %1)")
                              .arg(unseeded.join(QStringLiteral(", "))));
        for (const Branch& branch : branches) {
            if (hasStoredBranch && branch.id == *storedBranch)
                co_return DeviceIdentity{deviceId, branch.id};
        }
        branchId = branches.first().id;
    } else {
        if (unseeded.size() != DatabaseSeeder::baseTables(database).size())
            refuseDamaged(database, QStringLiteral("holds data but no live branch"));
        if (hasStoredBranch)
            logWarning(QStringLiteral("Veritabanı boş; %1 şubesinin verileri kayboldu, yeni şube kuruluyor")
                           .arg(*storedBranch));
        branchId = newId();
        // Read before anything is written, so a missing seed file leaves the database empty.
        SeedPins pins = earlyHashing ? earlyHashing->pins : SeedPins::load(appDataFolder);
        SyncWriteContext writer(database, DeviceIdentity{deviceId, branchId}, OutboxTarget::cloud);
        DatabaseSeeder seeder(database, writer, deviceId, branchId, std::move(pins));
        if (earlyHashing)
            seeder.takeEarlyHashing(std::move(*earlyHashing));
        if (seedsDemoData(prefs))
            co_await seeder.seedAllData();
        else
            co_await seeder.seedBaseData();
    }
    prefs.setString(branchIdKey, branchId);
    co_return DeviceIdentity{deviceId, branchId};
}

std::optional<EarlySeedPinHashing> hashSeedPinsForNewFile(const AppDatabase& database,
                                                          const Preferences& prefs,
                                                          const QString& appDataFolder)
{
    if (QFileInfo::exists(database.filePath()))
        return std::nullopt;
    try {
        SeedPins pins = SeedPins::load(appDataFolder);
        const bool demo = seedsDemoData(prefs);
        QFuture<SeedPinHashes> hashes = hashSeedPins(PinHasher(), pins, true, demo);
        return EarlySeedPinHashing{std::move(pins), true, demo, std::move(hashes)};
    } catch (const SeedPinsError&) {
        return std::nullopt;
    }
}
