/*
 * Queues writes by pointer identity and runs them in the order they were added.
 */
#include "data/DeferredWrites.h"

void DeferredWrites::add(std::shared_ptr<DeferredWrite> write)
{
    for (const auto& waiting : m_waiting) {
        if (waiting == write)
            return;
    }
    m_waiting.append(std::move(write));
}

void DeferredWrites::flush(Connection& connection)
{
    // The list is emptied first, so a write added during the run lands in a fresh list, which the
    // catch block discards too.
    const auto writes = std::exchange(m_waiting, {});
    for (qsizetype i = 0; i < writes.size(); ++i) {
        try {
            writes[i]->flush(connection);
        } catch (...) {
            for (qsizetype j = i + 1; j < writes.size(); ++j)
                writes[j]->discard();
            discard();
            throw;
        }
    }
}

void DeferredWrites::discard() noexcept
{
    for (const auto& write : m_waiting)
        write->discard();
    m_waiting.clear();
}
