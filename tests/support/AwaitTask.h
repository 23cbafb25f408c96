#pragma once

// Runs a coroutine task to its end from a (non-coroutine) test body: spins an event loop with a
// deadline, so ASSERT_* can check the result afterwards. Tests only. The driving coroutine keeps its state in
// its parameters, which live in the coroutine frame: a capturing lambda coroutine would read its captures
// from a closure that is gone once the task first suspends.
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

namespace testDetail {

// How long a test waits for something to happen before it gives up. Generous on purpose: the suite
// runs in parallel on a busy two-core machine, and a passing wait ends as soon as its condition holds.
inline constexpr std::chrono::milliseconds patience = std::chrono::seconds(90);

template <typename T> struct AwaitSlot
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T> QCoro::Task<void> driveTask(QCoro::Task<T> task, AwaitSlot<T>* slot)
{
    try {
        slot->value.emplace(co_await std::move(task));
    } catch (...) {
        slot->error = std::current_exception();
    }
    slot->done = true;
    if (slot->loop)
        slot->loop->quit();
}

struct Nothing
{
};

inline QCoro::Task<Nothing> asValue(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return Nothing{};
}

} // namespace testDetail

template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds deadline = testDetail::patience)
{
    testDetail::AwaitSlot<T> slot;
    QEventLoop loop;
    slot.loop = &loop;
    auto driver = testDetail::driveTask<T>(std::move(task), &slot);
    if (!slot.done) {
        QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
        loop.exec();
    }
    slot.loop = nullptr;
    if (!slot.done)
        throw std::runtime_error("task did not finish before its deadline");
    if (slot.error)
        std::rethrow_exception(slot.error);
    return std::move(*slot.value);
}

inline void awaitTask(QCoro::Task<void> task, std::chrono::milliseconds deadline = testDetail::patience)
{
    (void)awaitTask(testDetail::asValue(std::move(task)), deadline);
}

// Spins the event loop until `condition` holds or the deadline passes; returns the condition.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds deadline = testDetail::patience)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return condition();
}
