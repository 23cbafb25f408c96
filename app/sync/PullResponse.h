#pragma once

#include "sync/ChangeRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// One page of the main register's change feed. `lastSeq` is the seq of the page's last change, or
// the requested starting point when the page is empty.
struct PullResponse
{
    QList<ChangeRecord> changes;
    qint64 lastSeq = 0;
    bool hasMore = false;
    qint64 serverTime = 0;

    // {"changes", "lastSeq", "hasMore", "serverTime"}.
    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static PullResponse fromJson(const QJsonObject& object);

    bool operator==(const PullResponse&) const = default;
};
