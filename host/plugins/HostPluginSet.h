#pragma once

#include "plugins/api/HostPlugins.h"

#include <memory>

class QWidget;

// Owns the five plug-ins and registers them, in order: audio playback, secure credential
// storage, screen information, the SQLite native library, window management.
class HostPluginSet
{
public:
    explicit HostPluginSet(QWidget* window);
    ~HostPluginSet();

    HostPlugins* plugins() { return &m_plugins; }

private:
    std::unique_ptr<AudioPlayback> m_audio;
    std::unique_ptr<SecureCredentialStore> m_secureStore;
    std::unique_ptr<ScreenInformation> m_screens;
    std::unique_ptr<SqliteNativeLibrary> m_sqlite;
    std::unique_ptr<WindowManagement> m_window;
    HostPlugins m_plugins;
};
