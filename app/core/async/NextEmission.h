#pragma once

// `co_await nextEmission(sender, &Sender::signal)`: resumes on the event loop after the next
// emission of a signal without arguments (never inside the emit itself). Unlike awaiting the
// signal through qCoro, a signal emitted again before the first resumption is harmless: Qt still
// delivers the queued calls it had posted before the disconnect, and such a late call only finds
// the wait already over, rather than the freed awaiter of a coroutine that has moved on.
// A sender destroyed meanwhile never resumes the waiter.
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

template <typename Sender, typename Signal> class NextEmission
{
public:
    NextEmission(Sender* sender, Signal signal)
        : m_sender(sender)
        , m_signal(signal)
    {
    }

    bool await_ready() const noexcept { return m_sender.isNull(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        // Held by the connection's call, not by this awaiter: a late queued call still finds it.
        auto wait = std::make_shared<Wait>();
        wait->waiter = waiter;
        wait->connection = QObject::connect(
            m_sender.data(), m_signal, m_sender.data(),
            [wait] {
                if (wait->over)
                    return;
                wait->over = true;
                QObject::disconnect(wait->connection);
                wait->waiter.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    struct Wait
    {
        std::coroutine_handle<> waiter;
        QMetaObject::Connection connection;
        bool over = false;
    };

    QPointer<Sender> m_sender;
    Signal m_signal;
};

template <typename Sender, typename Signal>
NextEmission<Sender, Signal> nextEmission(Sender* sender, Signal signal)
{
    return NextEmission<Sender, Signal>(sender, signal);
}
