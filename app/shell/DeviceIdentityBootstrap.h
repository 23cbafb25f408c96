#pragma once

#include "core/DeviceIdentity.h"
#include "shell/setup/SeedPinHashing.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class AppDatabase;
class Preferences;
class TokenStore;

// Finds this device's identity: makes and stores "device.id" once; keeps the branch of a
// device paired to a main register (it has "hub.token", is not a hub and has a stored branch),
// else the stored branch while it is live, else the first live branch; on an empty database
// makes a new branch and seeds it (base data, or base and demo data once setup was completed),
// reading the seed PINs from `appDataFolder` (or taking those of `earlyHashing`, whose hashes it
// uses). Stores the chosen branch as "device.branchId".
QCoro::Task<DeviceIdentity> bootstrapDeviceIdentity(
    AppDatabase& database,
    Preferences& prefs,
    const TokenStore& tokens,
    QString appDataFolder,
    std::optional<EarlySeedPinHashing> earlyHashing = std::nullopt);

// When `database`'s file does not exist yet (it is made at the worker's first job, and a seeding
// follows), starts hashing the seed PINs of `appDataFolder` for the seeding that
// bootstrapDeviceIdentity will do, so the hashing overlaps the making of the file's schema.
// None when the file exists or the seed PINs cannot be read (the seeding then reports that).
[[nodiscard]] std::optional<EarlySeedPinHashing> hashSeedPinsForNewFile(const AppDatabase& database,
                                                                        const Preferences& prefs,
                                                                        const QString& appDataFolder);
