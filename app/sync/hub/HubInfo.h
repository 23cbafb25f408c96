#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The main register as the devices of its branch see it: in "/health", in pairing answers and in
// discovery replies.
struct HubInfo
{
    QString name;
    QString hubDeviceId;
    QString branchId;
    int port = 0;
    std::optional<QString> host;      // where a client reached the hub; the hub never fills it
    std::optional<qint64> serverTime; // the hub's clock when the record was made

    // {"name", "hubDeviceId", "branchId", "port"[, "host"][, "serverTime"]}, compact.
    [[nodiscard]] QByteArray toJson() const;
    void appendJson(QByteArray& out) const;
    // The four required members with their types; "host" and "serverTime" absent, null or of
    // their type. Throws FormatError otherwise.
    [[nodiscard]] static HubInfo fromJson(const QJsonObject& object);

    [[nodiscard]] HubInfo withHost(const QString& newHost) const;

    bool operator==(const HubInfo&) const = default;
};
