/*
 * Builds a fresh snapshot of the connected screens on each call, so a list fetched earlier does
 * not follow later monitor changes.
 */
#include "plugins/QtScreenInformation.h"

#include <QGuiApplication>
#include <QScreen>

QList<ScreenInformation::Screen> QtScreenInformation::screens() const
{
    QList<Screen> result;
    // Compared by pointer below to flag the primary screen.
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        result.append(Screen{screen->name(), screen->geometry(), screen->availableGeometry(),
                             screen->devicePixelRatio(), screen->logicalDotsPerInch(), screen == primary});
    }
    return result;
}
