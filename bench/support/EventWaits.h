#pragma once

// How the screen benchmarks wait on the event loop: a few turns to let posted work run, and a
// close wait that checks its condition after every event (not on a coarse poll, which would round
// each time up to its interval) while the thread sleeps between events, as the program's does.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <stdexcept>

inline double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Lets what the last steps posted run: shows, layouts, deferred deletes.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Lays out and paints what the screen marked dirty, as the event loop would next (a window's
// repaint() alone paints only the window itself where no opaque child covers it). A layout can ask
// for another (a scroll bar that appears narrows the content): a few passes settle it.
inline void layOutAndPaintPending()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

// Runs the event loop until `condition` holds, checking after every event. False after a minute.
template <typename Condition> bool waitClosely(Condition condition)
{
    constexpr int deadlineMs = 60000;
    QElapsedTimer deadline;
    deadline.start();
    QTimer guard; // wakes the loop at the deadline
    guard.start(deadlineMs);
    while (!condition()) {
        if (deadline.elapsed() > deadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The same, throwing `failure` after a minute.
template <typename Condition> void waitClosely(Condition condition, const char* failure)
{
    if (!waitClosely(condition))
        throw std::runtime_error(failure);
}
