/*
 * Announces an update once per build; m_available is set before the signal, so receivers can
 * already read it.
 */
#include "shell/AppUpdateNotifier.h"

void AppUpdateNotifier::offer(const AppUpdate& update)
{
    if (m_dismissed.contains(update.build) || (m_available && m_available->build == update.build))
        return;
    m_available = update;
    emit offered(update);
}

void AppUpdateNotifier::dismiss(const AppUpdate& update)
{
    m_dismissed.insert(update.build);
    m_available.reset();
}
