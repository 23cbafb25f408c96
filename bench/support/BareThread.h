#pragma once

// The plainest form of handing work to another thread and awaiting it from the UI thread's event
// loop: a queue, a condition variable, and the result handed back as a queued call, the way the
// database worker hands its results back. Benchmarks use it for their floor rows.
//
#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class BareThread
{
public:
    BareThread()
        : m_thread([this] { serve(); })
    {
    }
    ~BareThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    BareThread(const BareThread&) = delete;
    BareThread& operator=(const BareThread&) = delete;

    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void serve()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts serving once everything above is there
};

// Runs `job` on the bare thread; the awaiting coroutine resumes on the UI thread's event loop.
// Keep it in a named local and give it a job that captures only pointers or references (g++ 12
// destroys temporaries and lambdas made inside a coroutine twice):
//   BareThreadHop hop{&thread, [&raw, &row] { raw.write(row); }};
//   co_await hop;
template <typename Job> struct BareThreadHop
{
    BareThread* thread;
    Job job;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        thread->post([job = job, waiter] {
            job();
            QMetaObject::invokeMethod(
                qApp, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}
};
