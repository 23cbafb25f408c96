#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// The minute tick of time-dependent views (elapsed times on the floor, reservation states):
// 0 at once, then one more every interval for as long as the object lives.
class ClockTick final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultInterval = std::chrono::seconds(60);

    explicit ClockTick(std::chrono::milliseconds interval = defaultInterval, QObject* parent = nullptr);

    [[nodiscard]] qint64 value() const { return m_value; }

signals:
    void ticked(qint64 value);

private:
    QTimer m_timer;
    qint64 m_value = 0;
};
