#pragma once

// One object made, used and dropped on a thread of its own with its own event loop, the way a
// service on another machine runs beside the caller: `run` does work there and waits for it,
// passing on what it throws.
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <exception>
#include <memory>
#include <utility>

template <typename T> class OnItsOwnThread
{
public:
    template <typename... Args> explicit OnItsOwnThread(Args&&... args)
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        run([&] { m_object = std::make_unique<T>(std::forward<Args>(args)...); });
    }
    ~OnItsOwnThread()
    {
        run([&] { m_object.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    OnItsOwnThread(const OnItsOwnThread&) = delete;
    OnItsOwnThread& operator=(const OnItsOwnThread&) = delete;

    template <typename Fn> void run(Fn work)
    {
        std::exception_ptr failure;
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
    }

    // Only inside `run`, or for members set when it was made and never changed after.
    [[nodiscard]] T& object() { return *m_object; }
    [[nodiscard]] const T& object() const { return *m_object; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<T> m_object;
};
