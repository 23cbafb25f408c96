#pragma once

#include "core/DeviceIdentity.h"

#include <QCoroTask>
#include <QString>

class AppDatabase;
class Preferences;
class TokenStore;

// Finds this device's identity: makes and stores "device.id" once; keeps the branch of a
// device paired to a main register (it has "hub.token", is not a hub and has a stored branch),
// else the stored branch while it is live, else the first live branch; on an empty database
// makes a new branch and seeds it (base data, or base and demo data once setup was completed),
// reading the seed PINs from `appDataFolder`. Stores the chosen branch as "device.branchId".
QCoro::Task<DeviceIdentity> bootstrapDeviceIdentity(AppDatabase& database,
                                                    Preferences& prefs,
                                                    const TokenStore& tokens,
                                                    QString appDataFolder);
