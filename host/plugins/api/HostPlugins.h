#pragma once

#include <QString>
#include <QStringList>

class AudioPlayback;
class QWidget;
class ScreenInformation;
class SecureCredentialStore;
class SqliteNativeLibrary;
class WindowManagement;

// The five plug-ins the host registers before it starts the application; the host owns them
// for the life of the process.
struct HostPlugins
{
    AudioPlayback* audioPlayback = nullptr;
    SecureCredentialStore* secureStore = nullptr;
    ScreenInformation* screenInformation = nullptr;
    SqliteNativeLibrary* sqliteLibrary = nullptr;
    WindowManagement* windowManagement = nullptr;
    // Names in the order of registration.
    QStringList registered;
};

// What the host hands to the application's entry function.
struct AppStartArguments
{
    int interfaceVersion = 1;
    QWidget* window = nullptr; // the main window; the root view becomes its only content
    QStringList arguments;     // the command line after the program name
    QString dataFolder;        // the folder the application library was loaded from
    HostPlugins* plugins = nullptr;
};

// The application library exports this function; it returns its root view (parented to
// nothing: the host embeds it), or null when the application cannot start.
using AppStartFunction = QWidget* (*)(const AppStartArguments& arguments);
inline constexpr char appStartSymbol[] = "brevanoAppStart";
inline constexpr int appInterfaceVersion = 1;
