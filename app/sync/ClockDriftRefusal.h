#pragma once

#include <QString>

#include <stdexcept>

// A sync pass stopped at a change refused because one side's clock runs more than a minute
// ahead of the other's. Nothing of it is lost: a refused outgoing change stays PENDING, and a
// pull keeps its cursor before a refused incoming change, so both go again once the clocks
// agree. The pass shows "CLOCK_DRIFT" for staff to set the clock right.
class ClockDriftRefusal : public std::runtime_error
{
public:
    explicit ClockDriftRefusal(const QString& detail)
        : std::runtime_error(QStringLiteral("ClockDriftRefusal: %1").arg(detail).toStdString())
    {
    }
};
