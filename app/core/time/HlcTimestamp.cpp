#include "core/time/HlcTimestamp.h"

#include "core/errors/FormatError.h"
#include "core/time/ClockDriftException.h"
#include "core/time/HlcCounterOverflow.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr qsizetype physicalWidth = 15;
constexpr qsizetype counterWidth = 5;

// Digits only: QString::toLongLong would also take a sign or surrounding blanks.
qint64 parseDigits(QStringView digits, const QString& source)
{
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw FormatError(QStringLiteral("Geçersiz sayı"), source);
    }
    return digits.toLongLong();
}

} // namespace

QString HlcTimestamp::toString() const
{
    // Stamped on every replicated write: built directly rather than through QString::arg.
    char fixed[32];
    const int length = std::snprintf(fixed, sizeof fixed, "%0*lld-%0*d-", int(physicalWidth),
                                     static_cast<long long>(m_physicalMs), int(counterWidth), m_counter);
    QString text;
    text.reserve(length + m_nodeId.size());
    text.append(QLatin1StringView(fixed, length));
    text.append(m_nodeId);
    return text;
}

HlcTimestamp HlcTimestamp::parse(const QString& text)
{
    const qsizetype i = text.indexOf(QLatin1Char('-'));
    const qsizetype j = i < 0 ? -1 : text.indexOf(QLatin1Char('-'), i + 1);
    if (i != physicalWidth || j != physicalWidth + 1 + counterWidth)
        throw FormatError(QStringLiteral("Geçersiz HLC"), text);
    const QStringView view(text);
    const qint64 physical = parseDigits(view.mid(0, physicalWidth), text);
    const qint64 counter = parseDigits(view.mid(physicalWidth + 1, counterWidth), text);
    return HlcTimestamp(physical, int(counter), text.mid(j + 1));
}

std::optional<HlcTimestamp> HlcTimestamp::tryParse(const QString& text)
{
    try {
        return parse(text);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

int HlcTimestamp::compareTo(const HlcTimestamp& other) const
{
    if (m_physicalMs != other.m_physicalMs)
        return m_physicalMs < other.m_physicalMs ? -1 : 1;
    if (m_counter != other.m_counter)
        return m_counter < other.m_counter ? -1 : 1;
    const int byNode = QString::compare(m_nodeId, other.m_nodeId, Qt::CaseSensitive);
    return byNode < 0 ? -1 : (byNode > 0 ? 1 : 0);
}

HlcTimestamp HlcTimestamp::tick(const HlcTimestamp& last, qint64 nowMs)
{
    const qint64 p = std::max(last.m_physicalMs, nowMs);
    const int c = p == last.m_physicalMs ? last.m_counter + 1 : 0;
    // A full millisecond (a peer's clock may have left it there) moves the time part on by one:
    // the stamp still follows every earlier one and writing never stops.
    if (c > maxCounter)
        return HlcTimestamp(p + 1, 0, last.m_nodeId);
    return HlcTimestamp(p, c, last.m_nodeId);
}

HlcTimestamp HlcTimestamp::merge(const HlcTimestamp& local, const HlcTimestamp& remote, qint64 nowMs)
{
    // Subtracting in 64 bits cannot overflow for parsed values: both have at most 15 digits.
    if (remote.m_physicalMs - nowMs > maxDriftMs)
        throw ClockDriftException(remote.m_physicalMs - nowMs);
    const qint64 p = std::max({local.m_physicalMs, remote.m_physicalMs, nowMs});
    int c = 0;
    if (p == local.m_physicalMs && p == remote.m_physicalMs)
        c = std::max(local.m_counter, remote.m_counter) + 1;
    else if (p == local.m_physicalMs)
        c = local.m_counter + 1;
    else if (p == remote.m_physicalMs)
        c = remote.m_counter + 1;
    if (c > maxCounter) {
        // A remote clock at the last counter value is refused rather than followed; a full
        // millisecond of our own moves on as a tick does.
        if (remote.m_counter >= maxCounter)
            throw HlcCounterOverflow();
        return HlcTimestamp(p + 1, 0, local.m_nodeId);
    }
    return HlcTimestamp(p, c, local.m_nodeId);
}

bool isNewerHlc(const std::optional<QString>& local, const QString& incoming)
{
    if (!local)
        return true;
    const HlcTimestamp localValue = HlcTimestamp::parse(*local);
    return HlcTimestamp::parse(incoming).compareTo(localValue) > 0;
}
