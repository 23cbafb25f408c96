#pragma once

// The store's state on the delivery platforms as the cloud holds it: open or closed, the busy
// minutes added to the delivery time and until when, and one entry per connected platform.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct StoreConnection
{
    QJsonObject raw;

    [[nodiscard]] QString platform() const;
    // The code when the platform has no display name.
    [[nodiscard]] QString platformName() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] bool open() const;
    // The platform has a busy mode of its own.
    [[nodiscard]] bool nativeBusyMode() const;
    [[nodiscard]] std::optional<QString> error() const;
    // In the reply to a change: whether it reached the platform (none when not said).
    [[nodiscard]] std::optional<bool> ok() const;
};

struct StoreStatus
{
    bool open = true;
    int busyMinutes = 0;
    QList<int> busyOptions{15, 30, 45};
    std::optional<QDateTime> busyUntil;
    int busyDuration = 30;
    QList<StoreConnection> connections;

    [[nodiscard]] bool busy() const { return busyMinutes > 0; }

    // Throws FormatError on a "busyOptions" element that is no number or a "connections" element
    // that is no object.
    [[nodiscard]] static StoreStatus fromJson(const QJsonObject& reply);
};
