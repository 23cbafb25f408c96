/*
 * Keeps the connection mode in memory, loaded once from the preferences, and announces and stores
 * each change.
 */
#include "sync/device/ConnectionModeNotifier.h"

#include "core/config/Preferences.h"

ConnectionMode loadConnectionMode(const std::optional<QString>& stored)
{
    if (!stored)
        return ConnectionMode::auto_;
    return enumByCodeOrNull<ConnectionMode>(*stored).value_or(ConnectionMode::auto_);
}

ConnectionModeNotifier::ConnectionModeNotifier(std::shared_ptr<Preferences> prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
    , m_mode(loadConnectionMode(m_prefs->stringValue(QString::fromLatin1(preferenceKey))))
{
}

void ConnectionModeNotifier::setConnectionMode(ConnectionMode mode)
{
    // Setting the current mode again does nothing. As m_mode changes before the signal, a listener
    // that sets the same mode cannot start a loop.
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
    m_prefs->setString(QString::fromLatin1(preferenceKey), enumCode(mode));
}
