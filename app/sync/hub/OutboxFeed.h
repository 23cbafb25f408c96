#pragma once

// The main register's change feed: every outbox row in seq order, whatever its target, status or
// origin, served to the devices a page at a time.
#include <QByteArray>
#include <QtGlobal>

class Connection;

struct OutboxPage
{
    QByteArray changesJson; // the "changes" array, each change with its "seq"
    int count = 0;
    qint64 lastSeq = 0; // the last change's seq, or the requested start when the page is empty
    bool hasMore = false;
};

// The page size a device may ask for, and what it gets when it names none or no number.
inline constexpr int defaultPullLimit = 500;
inline constexpr int maxPullLimit = 2000;

// In one read, the rows after `since`, at most `limit` of them, as changes whose "data" is the
// row's stored payload. The page also ends before the change that would take its "changes" past
// `maxBytes` (but holds at least one), with `hasMore` set. On the database worker.
[[nodiscard]] OutboxPage readOutboxSince(Connection& connection, qint64 since, int limit, qint64 maxBytes);

// {"changes", "lastSeq", "hasMore", "serverTime"}.
[[nodiscard]] QByteArray pullResponseJson(const OutboxPage& page, qint64 serverTime);

// The highest outbox seq, 0 for an empty outbox. On the database worker.
[[nodiscard]] qint64 highestOutboxSeq(Connection& connection);
