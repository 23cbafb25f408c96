#pragma once

#include "core/DeviceIdentity.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class AppDatabase;
class AudioPlayback;
struct HubEndpoints;
class InstanceLock;
class Preferences;
class TokenStore;

// What start-up hands to the root view: the objects that live for the whole process, and the
// two actions a reload runs again.
struct AppContext
{
    // First, so it goes last: the data folder stays this process's until everything else of
    // it is closed. None outside the program (tests).
    std::shared_ptr<InstanceLock> instanceLock;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<AppDatabase> database;
    DeviceIdentity identity;
    std::shared_ptr<TokenStore> tokenStore;
    // The host's audio plug-in (owned by the host), or null.
    AudioPlayback* audio = nullptr;
    // Where the main register's hub listens; null: every IPv4 interface on its standard ports.
    std::shared_ptr<HubEndpoints> hubEndpoints;
    // Applies a pending restore and opens the database file.
    std::function<QCoro::Task<std::shared_ptr<AppDatabase>>()> openDb;
    // bootstrapDeviceIdentity on the given database with this process's preferences.
    std::function<QCoro::Task<DeviceIdentity>(AppDatabase&)> bootstrapIdentity;
};
