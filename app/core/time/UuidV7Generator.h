#pragma once

#include "core/time/Clock.h"

#include <QString>

#include <memory>
#include <mutex>

class QRandomGenerator;

// Time-ordered ids (UUID version 7) with a 12-bit counter per millisecond: the ids of one running
// process are strictly increasing as texts, so rows sort by creation without coordination.
// Thread-safe: ids are also made inside transactions on the database worker.
class UuidV7Generator
{
public:
    // `random` defaults to the operating system's secure source.
    explicit UuidV7Generator(std::shared_ptr<const Clock> clock, QRandomGenerator* random = nullptr);

    // Lower-case "xxxxxxxx-xxxx-7xxx-[89ab]xxx-xxxxxxxxxxxx".
    [[nodiscard]] QString next();

private:
    std::shared_ptr<const Clock> m_clock;
    QRandomGenerator* m_random;
    std::mutex m_mutex;
    qint64 m_lastMs = -1;
    quint32 m_counter = 0;
};

// The process's generator, on the system clock, made on first use.
[[nodiscard]] UuidV7Generator& sharedUuidGenerator();

// A new id from the shared generator: row ids, change ids, conflict ids, device ids.
[[nodiscard]] QString newId();
