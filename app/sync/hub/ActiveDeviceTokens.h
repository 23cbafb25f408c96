#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The token hashes of the active paired devices, kept in memory beside `paired_devices` so that a
// request can be judged by its sender before its body is read and a WebSocket upgrade refused
// before it happens. The table stays the authority: every request is still authenticated there.
class ActiveDeviceTokens
{
public:
    struct Device
    {
        QString deviceId;
        QString mode; // "TERMINAL", "WAITER" or "CALLER"
    };

    void clear() { m_byHash.clear(); }
    // The device's one token: replaces any other hash of that device.
    void put(const QString& tokenHash, const Device& device);
    void removeDevice(const QString& deviceId);
    void removeHash(const QString& tokenHash) { m_byHash.remove(tokenHash); }

    [[nodiscard]] std::optional<Device> find(const QString& tokenHash) const;
    [[nodiscard]] bool contains(const QString& tokenHash) const { return m_byHash.contains(tokenHash); }

private:
    QHash<QString, Device> m_byHash;
};
