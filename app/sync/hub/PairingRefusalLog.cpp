/*
 * Collects refused tries into intervals that begin with the first refusal, not at fixed times. A
 * peer's first refusal is logged at once and further ones are only counted, until `flush` writes
 * the sums and empties everything. A flush comes from the timer, from a refusal that finds the
 * interval over, or from the destructor.
 */
#include "sync/hub/PairingRefusalLog.h"

#include "core/logging/FileLogger.h"

#include <algorithm>
#include <limits>

namespace {

// The other peers are told apart up to this many per interval; beyond it they are only counted.
constexpr qsizetype maxCountedOtherPeers = 4096;

QString peerText(const QString& peer)
{
    return QStringLiteral("adres ") + (peer.isEmpty() ? QStringLiteral("bilinmiyor") : peer);
}

} // namespace

PairingRefusalLog::PairingRefusalLog(std::shared_ptr<const Clock> clock, qint64 intervalMs)
    : m_clock(std::move(clock))
    , m_intervalMs(std::max<qint64>(1, intervalMs))
{
    m_timer.setSingleShot(true);
    m_timer.callOnTimeout([this] { flush(); });
}

PairingRefusalLog::~PairingRefusalLog() { flush(); }

void PairingRefusalLog::Counts::add(Reason reason)
{
    switch (reason) {
    case Reason::wrongCode:
        ++wrongCode;
        return;
    case Reason::peerWaiting:
        ++peerWaiting;
        return;
    case Reason::allBusy:
        ++allBusy;
        return;
    }
}

QString PairingRefusalLog::Counts::describe() const
{
    return QStringLiteral("%1 deneme (yanlış kod %2, beklemesi bitmeden %3, genel sınırda %4)")
        .arg(total())
        .arg(wrongCode)
        .arg(peerWaiting)
        .arg(allBusy);
}

void PairingRefusalLog::refused(const QString& peer, Reason reason)
{
    const qint64 now = m_clock->nowMs();
    // The timer may not have fired yet although the interval is over by the clock. Flushing here
    // keeps this refusal out of the old counts and clears the start, so the next step opens a new
    // interval.
    if (m_intervalStart && now - *m_intervalStart >= m_intervalMs)
        flush();
    if (!m_intervalStart) {
        m_intervalStart = now;
        // Cut to the largest `int`, which is what the timer takes.
        m_timer.start(int(std::min<qint64>(m_intervalMs, std::numeric_limits<int>::max())));
    }
    const auto named = m_named.find(peer);
    if (named != m_named.end()) {
        named->add(reason);
        return;
    }
    // Peers already named were handled above, so a full table only turns away new ones, which are
    // summed up without a line of their own.
    if (m_named.size() < maxNamedPeers) {
        m_named[peer].add(reason);
        logWarning(QStringLiteral("Eşleştirme denemesi reddedildi"),
                   peerText(peer) + (reason == Reason::wrongCode ? QStringLiteral(": yanlış kod")
                                                                 : QStringLiteral(": sınırda, bakılmadı")));
        return;
    }
    m_others.add(reason);
    if (m_otherPeers.size() < maxCountedOtherPeers)
        m_otherPeers.insert(peer);
}

void PairingRefusalLog::flush()
{
    // Flushes also come from elsewhere, so a timeout still pending for this interval is cancelled.
    m_timer.stop();
    if (!m_intervalStart)
        return;
    const QString seconds = QString::number(m_intervalMs / 1000.0);
    for (auto it = m_named.cbegin(); it != m_named.cend(); ++it) {
        // The first refusal has its own line already. After three wrong codes the summary says 3,
        // counting that first one too.
        if (it->total() > 1)
            logWarning(QStringLiteral("Eşleştirme denemeleri reddedildi (son %1 sn)").arg(seconds),
                       peerText(it.key()) + QStringLiteral(": ") + it->describe());
    }
    if (m_others.total() > 0) {
        // A full set no longer tells how many peers there were, so the text then says "at least".
        const QString peers = m_otherPeers.size() >= maxCountedOtherPeers
                                  ? QStringLiteral("en az %1").arg(maxCountedOtherPeers)
                                  : QString::number(m_otherPeers.size());
        logWarning(QStringLiteral("Eşleştirme denemeleri reddedildi (son %1 sn)").arg(seconds),
                   QStringLiteral("%1 başka adresten ").arg(peers) + m_others.describe());
    }
    m_named.clear();
    m_otherPeers.clear();
    m_others = {};
    m_intervalStart.reset();
}
