#pragma once

// Holds the database worker until released: whatever is queued meanwhile waits behind it, as
// on a till whose disk is busy. Released at the latest when the gate goes. Tests only.
#include "data/Database.h"
#include "support/AwaitTask.h"

#include <functional>
#include <future>
#include <optional>

class DatabaseGate
{
public:
    explicit DatabaseGate(Database& database)
    {
        std::shared_future<void> released = m_release.get_future().share();
        std::function<void(Connection&)> hold = [released](Connection&) { released.wait(); };
        m_held.emplace(database.run(std::move(hold)));
    }
    ~DatabaseGate() { release(); }
    DatabaseGate(const DatabaseGate&) = delete;
    DatabaseGate& operator=(const DatabaseGate&) = delete;

    // Lets the worker go on and waits until the hold itself has ended.
    void release()
    {
        if (!m_held)
            return;
        m_release.set_value();
        QCoro::Task<void> held = std::move(*m_held);
        m_held.reset();
        awaitTask(std::move(held));
    }

private:
    std::promise<void> m_release;
    std::optional<QCoro::Task<void>> m_held;
};
