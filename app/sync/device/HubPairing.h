#pragma once

#include "core/enums/DeviceMode.h"

#include <QCoroTask>
#include <QString>

// Pairs this device with a main register: sends the code, and on success erases the local data
// and stores the new connection. A refusal or a main register that does not answer throws
// HubException (with the main register's status, or without one when it did not answer).
class HubPairing
{
public:
    virtual ~HubPairing() = default;

    virtual QCoro::Task<void> pair(QString code, QString host, quint16 port, DeviceMode mode) = 0;
};

// Until this build has a hub client, pairing is refused as not supported.
class UnsupportedHubPairing final : public HubPairing
{
public:
    QCoro::Task<void> pair(QString, QString, quint16, DeviceMode) override;
};
