#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>

// A remote clock more than 60000 ms ahead of our wall clock: merging it would drag every later
// stamp of this device into the future.
class ClockDriftException : public std::runtime_error
{
public:
    explicit ClockDriftException(qint64 aheadMs)
        : std::runtime_error(
              QStringLiteral("ClockDriftException: uzak saat %1ms ileride").arg(aheadMs).toStdString())
        , m_aheadMs(aheadMs)
    {
    }

    [[nodiscard]] qint64 aheadMs() const { return m_aheadMs; }

private:
    qint64 m_aheadMs;
};
