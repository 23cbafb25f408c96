/*
 * Maps each token hash to its device, so finding by hash is direct while removing by device scans
 * every entry.
 */
#include "sync/hub/ActiveDeviceTokens.h"

void ActiveDeviceTokens::put(const QString& tokenHash, const Device& device)
{
    // Inserting alone would leave the device's earlier hash findable.
    removeDevice(device.deviceId);
    m_byHash.insert(tokenHash, device);
}

void ActiveDeviceTokens::removeDevice(const QString& deviceId)
{
    m_byHash.removeIf([&deviceId](const auto& entry) { return entry.value().deviceId == deviceId; });
}

std::optional<ActiveDeviceTokens::Device> ActiveDeviceTokens::find(const QString& tokenHash) const
{
    const auto it = m_byHash.constFind(tokenHash);
    if (it == m_byHash.cend())
        return std::nullopt;
    return *it;
}
