#pragma once

#include "sync/hub/HubInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The hub's answer to a pairing: the device token (the only time it leaves the hub), the hub and
// the prefix the device puts before its ticket numbers.
struct PairResponse
{
    QString token;
    HubInfo hub;
    QString devicePrefix;

    // {"token", "hub", "devicePrefix"}.
    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static PairResponse fromJson(const QJsonObject& object);

    bool operator==(const PairResponse&) const = default;
};
