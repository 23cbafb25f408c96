#pragma once

#include <QList>
#include <QRect>
#include <QString>

// The monitors the window can be shown on, in logical units.
class ScreenInformation
{
public:
    struct Screen
    {
        QString name;
        QRect geometry;
        QRect availableGeometry;
        double devicePixelRatio = 1.0;
        double logicalDotsPerInch = 96.0;
        bool primary = false;
    };

    virtual ~ScreenInformation() = default;
    virtual QList<Screen> screens() const = 0;
};
