#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

// A hybrid logical clock value: wall time, a counter for events within one millisecond and the
// device that made it. Its text form sorts in clock order, so every `hlc` column can be compared
// as text.
class HlcTimestamp
{
public:
    static constexpr qint64 maxDriftMs = 60000;
    static constexpr int maxCounter = 65535;

    HlcTimestamp(qint64 physicalMs, int counter, QString nodeId)
        : m_physicalMs(physicalMs)
        , m_counter(counter)
        , m_nodeId(std::move(nodeId))
    {
    }

    [[nodiscard]] static HlcTimestamp zero(const QString& nodeId) { return HlcTimestamp(0, 0, nodeId); }

    [[nodiscard]] qint64 physicalMs() const { return m_physicalMs; }
    [[nodiscard]] int counter() const { return m_counter; }
    [[nodiscard]] const QString& nodeId() const { return m_nodeId; }

    // "000001700000000-00042-<node id>": time padded to 15 digits, counter to 5.
    [[nodiscard]] QString toString() const;
    // The inverse of toString; anything else throws FormatError ("Geçersiz HLC", or an integer
    // format error for a non-numeric part).
    [[nodiscard]] static HlcTimestamp parse(const QString& text);
    // The same, none for a malformed text.
    [[nodiscard]] static std::optional<HlcTimestamp> tryParse(const QString& text);

    // By time, then counter, then node id in code-unit order.
    [[nodiscard]] int compareTo(const HlcTimestamp& other) const;
    [[nodiscard]] bool isAfter(const HlcTimestamp& other) const { return compareTo(other) > 0; }

    // The stamp of a local event after `last`. When the counter of that millisecond is used up,
    // the next millisecond with counter 0.
    [[nodiscard]] static HlcTimestamp tick(const HlcTimestamp& last, qint64 nowMs);
    // The local clock after receiving `remote`; keeps the local node id. Throws ClockDriftException
    // when remote is more than maxDriftMs ahead of now, and HlcCounterOverflow when remote's
    // counter is at maxCounter in the millisecond the result would take; a local counter used up
    // moves on to the next millisecond as tick does.
    [[nodiscard]] static HlcTimestamp merge(const HlcTimestamp& local,
                                            const HlcTimestamp& remote,
                                            qint64 nowMs);

    friend bool operator==(const HlcTimestamp&, const HlcTimestamp&) = default;

private:
    qint64 m_physicalMs;
    int m_counter;
    QString m_nodeId;
};

[[nodiscard]] inline QString hlcToString(const HlcTimestamp& value) { return value.toString(); }

[[nodiscard]] inline HlcTimestamp parseHlc(const QString& text) { return HlcTimestamp::parse(text); }

// True when there is no local clock, else when incoming is strictly later (an equal clock is not
// newer). Malformed texts throw as parseHlc does.
[[nodiscard]] bool isNewerHlc(const std::optional<QString>& local, const QString& incoming);
