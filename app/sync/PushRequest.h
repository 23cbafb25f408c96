#pragma once

#include "sync/ChangeRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// A device's pending changes, in outbox order.
struct PushRequest
{
    QString deviceId;
    QList<ChangeRecord> changes;

    // {"deviceId", "changes"}.
    [[nodiscard]] QByteArray toJson() const;
    // Throws FormatError when any member or any change is malformed: a push is taken whole or not
    // at all.
    [[nodiscard]] static PushRequest fromJson(const QJsonObject& object);

    bool operator==(const PushRequest&) const = default;
};
