/*
 * Counts the timer's intervals from construction on and emits each new count.
 */
#include "shell/ClockTick.h"

ClockTick::ClockTick(std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        ++m_value;
        emit ticked(m_value);
    });
    m_timer.start();
}
