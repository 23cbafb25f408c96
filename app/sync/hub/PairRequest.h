#pragma once

#include "core/enums/DeviceMode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What a terminal or waiter device posts to "/pair".
struct PairRequest
{
    QString code;
    QString deviceId;
    QString deviceName;
    DeviceMode mode = DeviceMode::terminal;

    // {"code", "deviceId", "deviceName", "mode"}.
    [[nodiscard]] QByteArray toJson() const;
    // All four members required texts (FormatError otherwise); a mode text that is no device-mode
    // code throws InvalidArgument.
    [[nodiscard]] static PairRequest fromJson(const QJsonObject& object);

    bool operator==(const PairRequest&) const = default;
};
