#pragma once

#include <QString>

// This device's id and the id of its branch, fixed for the life of the process.
struct DeviceIdentity
{
    QString deviceId;
    QString branchId;

    bool operator==(const DeviceIdentity&) const = default;
};
