#pragma once

#include "data/tables/PairedDevicesTable.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// What a paired device needs to reach the main register through the vendor's cloud relay.
struct RelayCredentials
{
    QString baseUrl;
    QString token;
    QString branchId;
    qint64 cursor = 0; // the relay inbox position

    // {"baseUrl", "token", "branchId", "cursor"}.
    [[nodiscard]] QByteArray toJson() const;

    bool operator==(const RelayCredentials&) const = default;
};

// The main register's registration of its paired devices at the cloud relay.
class CloudRelayLink
{
public:
    virtual ~CloudRelayLink() = default;

    // Registers the device and returns its credentials; none when the main register has no
    // cloud connection. Failures of the cloud throw.
    virtual QCoro::Task<std::optional<RelayCredentials>> linkDevice(PairedDevice device) = 0;
    // Removes the device from the relay.
    virtual QCoro::Task<void> unlinkDevice(QString deviceId) = 0;
};
