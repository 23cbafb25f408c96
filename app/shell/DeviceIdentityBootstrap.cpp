#include "shell/DeviceIdentityBootstrap.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/BranchesTable.h"
#include "shell/setup/DatabaseSeeder.h"
#include "shell/setup/SeedPins.h"
#include "sync/SyncWriteContext.h"

namespace {

const QString deviceIdKey = QStringLiteral("device.id");
const QString branchIdKey = QStringLiteral("device.branchId");

} // namespace

QCoro::Task<DeviceIdentity> bootstrapDeviceIdentity(AppDatabase& database,
                                                    Preferences& prefs,
                                                    const TokenStore& tokens,
                                                    QString appDataFolder)
{
    QString deviceId = prefs.stringValue(deviceIdKey).value_or(QString());
    if (deviceId.isEmpty()) {
        deviceId = newId();
        prefs.setString(deviceIdKey, deviceId);
    }

    const QList<Branch> branches =
        co_await database.select(database.branches(), QStringLiteral("WHERE deleted_at IS NULL"));
    const std::optional<QString> storedBranch = prefs.stringValue(branchIdKey);
    const bool hasStoredBranch = storedBranch && !storedBranch->isEmpty();

    // A device paired to a main register keeps the branch it was given, even before that
    // branch's row has arrived.
    const bool paired = tokens.readToken(QString::fromLatin1(TokenStore::hubToken)).has_value() &&
                        prefs.stringValue(QStringLiteral("device.mode")) != QStringLiteral("HUB");
    if (paired && hasStoredBranch)
        co_return DeviceIdentity{deviceId, *storedBranch};

    QString branchId;
    if (!branches.isEmpty()) {
        for (const Branch& branch : branches) {
            if (hasStoredBranch && branch.id == *storedBranch)
                co_return DeviceIdentity{deviceId, branch.id};
        }
        branchId = branches.first().id;
    } else {
        branchId = newId();
        // Read before anything is written, so a missing seed file leaves the database empty.
        SeedPins pins = SeedPins::load(appDataFolder);
        SyncWriteContext writer(database, DeviceIdentity{deviceId, branchId}, OutboxTarget::cloud);
        DatabaseSeeder seeder(database, writer, deviceId, branchId, std::move(pins));
        if (prefs.boolValue(QStringLiteral("device.setupCompleted")).value_or(false))
            co_await seeder.seedAllData();
        else
            co_await seeder.seedBaseData();
    }
    prefs.setString(branchIdKey, branchId);
    co_return DeviceIdentity{deviceId, branchId};
}
