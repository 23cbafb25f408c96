/*
 * Builds UUID version 7 texts from a millisecond time, a counter and random bits. The last time
 * and counter are remembered between calls under a mutex, so each id sorts after the one before it
 * even when the clock stands still or goes back. The bytes are put together under that lock and
 * turned into text after it.
 */
#include "core/time/UuidV7Generator.h"

#include "core/time/SystemClock.h"

#include <QRandomGenerator>

#include <array>
#include <cstring>

namespace {

constexpr quint32 maxCounter = 4095;

} // namespace

UuidV7Generator::UuidV7Generator(std::shared_ptr<const Clock> clock, QRandomGenerator* random)
    : m_clock(std::move(clock))
    , m_random(random ? random : QRandomGenerator::system())
{
}

QString UuidV7Generator::next()
{
    std::array<unsigned char, 16> bytes{};
    {
        const std::lock_guard lock(m_mutex);
        const qint64 now = m_clock->nowMs();
        if (m_lastMs < now) {
            m_lastMs = now;
            // Starting below 2048 leaves room for at least 2048 more ids in this millisecond.
            m_counter = m_random->bounded(2048u);
        } else {
            // Same millisecond, or the wall clock went back: stay ahead of the last id.
            if (++m_counter > maxCounter) {
                // The 12 counter bits are used up, so the next millisecond is borrowed: after time
                // 1000 with counter 4095 comes time 1001, and the clock must pass 1001 before its
                // own time counts again.
                ++m_lastMs;
                m_counter = m_random->bounded(2048u);
            }
        }
        const quint64 ms = quint64(m_lastMs);
        for (int i = 0; i < 6; ++i)
            bytes[i] = static_cast<unsigned char>(ms >> (8 * (5 - i)));
        // A counter of 0xABC gives the bytes 0x7A and 0xBC.
        bytes[6] = static_cast<unsigned char>(0x70 | ((m_counter >> 8) & 0x0F));
        bytes[7] = static_cast<unsigned char>(m_counter & 0xFF);
        std::array<quint32, 2> random{};
        m_random->fillRange(random.data(), random.size());
        std::memcpy(bytes.data() + 8, random.data(), 8);
    }
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);

    static constexpr char hex[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += QLatin1Char('-');
        text += QLatin1Char(hex[bytes[i] >> 4]);
        text += QLatin1Char(hex[bytes[i] & 0x0F]);
    }
    return text;
}

UuidV7Generator& sharedUuidGenerator()
{
    static UuidV7Generator generator(SystemClock::shared());
    return generator;
}

QString newId() { return sharedUuidGenerator().next(); }
