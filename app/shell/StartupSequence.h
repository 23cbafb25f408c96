#pragma once

#include "shell/AppContext.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class AppDatabase;
class Preferences;
class SecureCredentialStore;
class WindowManagement;

struct StartupOptions
{
    QString appDataFolder;                        // the application-support folder
    WindowManagement* window = nullptr;           // the host's window plug-in
    SecureCredentialStore* secureStore = nullptr; // the host's secure-store plug-in
};

// The start-up of the application, in order: the data folder made private, the logger (pruning
// old files beside the rest), the error hooks, the start line, the lock of the data folder
// (InstanceLockError when another copy holds it), the folder's files made private, the
// preferences (a damaged file set aside) and the database, whose file the database worker opens
// and checks meanwhile (a new file's seed PINs are hashed meanwhile too), and the main window
// placed before the host first shows it; then, once the host runs its event loop with the
// application in its window, the main window shown, kiosk mode, the token store and the device
// identity. The token store
// comes before the identity, which asks it whether this device is paired. Any failure ends the
// sequence with that error. Files and folders the process creates from here on are owner-only
// (umask 077). Called when the application library starts, so the first steps run before the
// host's event loop.
QCoro::Task<AppContext> runStartupSequence(StartupOptions options);

// Takes group and other permissions away from everything in the data folder; warns about the
// two files of secrets (tokens and seed PINs) when others could read them.
void protectDataFolder(const QString& appDataFolder);

// "Brevano 1.0.0 başlatıldı (linux)".
[[nodiscard]] QString startLogMessage();
// Leaves full-screen, maximised and minimised state; 1366 x 820, centred, at least
// 1024 x 680, titled "Brevano".
void placeMainWindow(WindowManagement& window);
// Places the window as placeMainWindow does, then shows and focuses it.
void prepareMainWindow(WindowManagement& window);
// Full screen, closing prevented, taskbar button kept; a failure is logged, never raised.
void applyKioskMode(WindowManagement& window, bool enabled);
// Applies a pending restore ("backup.pendingRestore") and opens "brevano.sqlite" in
// `appDataFolder`.
QCoro::Task<std::shared_ptr<AppDatabase>> openDb(QString appDataFolder, std::shared_ptr<Preferences> prefs);
