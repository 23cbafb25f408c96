#pragma once

#include "sync/RejectedChange.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The receiver's answer to a push: which changes it took, which it refused and why, and its time.
struct PushResponse
{
    QStringList accepted;
    QList<RejectedChange> rejected;
    qint64 serverTime = 0;

    // {"accepted", "rejected": [{"changeId", "reason"}], "serverTime"}; "rejected" is an empty
    // array, never absent.
    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static PushResponse fromJson(const QJsonObject& object);

    bool operator==(const PushResponse&) const = default;
};
