/*
 * Walks a pulled page once and throws at the first break in its order.
 */
#include "sync/PullPageCheck.h"

#include "core/errors/FormatError.h"

void checkPullPage(const PullResponse& page, qint64 since, int limit)
{
    const QString source = QStringLiteral("since=%1").arg(since);
    if (page.changes.size() > limit)
        throw FormatError(QStringLiteral("Sayfada istenenden çok değişiklik var"), source);
    // The last seq accepted so far. With since 10, the seqs 11 and 15 pass, while 11 and 11 fail
    // at the second.
    qint64 previous = since;
    for (const ChangeRecord& change : page.changes) {
        if (!change.seq)
            throw FormatError(QStringLiteral("Değişikliğin sırası yok"), change.changeId);
        if (*change.seq <= previous)
            throw FormatError(QStringLiteral("Değişiklik sırası geriye gidiyor"),
                              QStringLiteral("%1 <= %2").arg(*change.seq).arg(previous));
        previous = *change.seq;
    }
    // On an empty page `previous` is still `since`, so a lastSeq equal to `since` passes.
    if (page.lastSeq < previous)
        throw FormatError(QStringLiteral("Sayfanın son sırası geride"),
                          QStringLiteral("%1 < %2").arg(page.lastSeq).arg(previous));
    if (page.hasMore && page.lastSeq <= since)
        throw FormatError(QStringLiteral("Sayfa ilerlemiyor"), source);
}
