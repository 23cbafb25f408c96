/*
 * Creates the five plug-ins and publishes each as a bare pointer in m_plugins, next to its
 * registered name. The unique_ptr members keep the ownership, so those pointers hold only as long
 * as this set lives.
 */
#include "plugins/HostPluginSet.h"

#include "plugins/KeychainCredentialStore.h"
#include "plugins/QtAudioPlayback.h"
#include "plugins/QtScreenInformation.h"
#include "plugins/SqliteLibrary.h"
#include "plugins/WidgetWindowManagement.h"

HostPluginSet::HostPluginSet(QWidget* window)
{
    m_audio = std::make_unique<QtAudioPlayback>();
    m_plugins.audioPlayback = m_audio.get();
    m_plugins.registered << QStringLiteral("audio_playback");

    m_secureStore = std::make_unique<KeychainCredentialStore>(QStringLiteral("Brevano"));
    m_plugins.secureStore = m_secureStore.get();
    m_plugins.registered << QStringLiteral("secure_storage");

    m_screens = std::make_unique<QtScreenInformation>();
    m_plugins.screenInformation = m_screens.get();
    m_plugins.registered << QStringLiteral("screen_information");

    m_sqlite = std::make_unique<SqliteLibrary>();
    m_plugins.sqliteLibrary = m_sqlite.get();
    m_plugins.registered << QStringLiteral("sqlite");

    m_window = std::make_unique<WidgetWindowManagement>(window);
    m_plugins.windowManagement = m_window.get();
    m_plugins.registered << QStringLiteral("window_management");
}

// Defined here because unique_ptr needs the complete plug-in types to delete them, and their
// headers are included above.
HostPluginSet::~HostPluginSet() = default;
