/*
 * Writes the hub's record as compact JSON and reads such a record back with its types checked.
 * Both directions use the same member names, so a change to one needs the same change in the
 * other.
 */
#include "sync/hub/HubInfo.h"

#include "core/json/JsonReader.h"
#include "data/JsonText.h"
#include "sync/hub/detail/JsonMembers.h"

#include <limits>

// Appends to the caller's buffer so that the record can sit inside a larger object, as the "hub"
// member in handleCallerPair does.
void HubInfo::appendJson(QByteArray& out) const
{
    out.append("{\"name\":");
    appendJsonString(out, name);
    out.append(",\"hubDeviceId\":");
    appendJsonString(out, hubDeviceId);
    out.append(",\"branchId\":");
    appendJsonString(out, branchId);
    out.append(",\"port\":");
    out.append(QByteArray::number(port));
    if (host) {
        out.append(",\"host\":");
        appendJsonString(out, *host);
    }
    if (serverTime) {
        out.append(",\"serverTime\":");
        out.append(QByteArray::number(*serverTime));
    }
    out.append('}');
}

QByteArray HubInfo::toJson() const
{
    QByteArray out;
    appendJson(out);
    return out;
}

HubInfo HubInfo::fromJson(const QJsonObject& object)
{
    HubInfo info;
    info.name = json::requireString(object, QStringLiteral("name"), {});
    info.hubDeviceId = json::requireString(object, QStringLiteral("hubDeviceId"), {});
    info.branchId = json::requireString(object, QStringLiteral("branchId"), {});
    const qint64 port = json::requireInteger(object, QStringLiteral("port"), {});
    // Checked while still 64 bits wide, before the cast to int: 0 and 65535 pass, -1 and 65536 are
    // refused.
    if (port < 0 || port > std::numeric_limits<quint16>::max())
        json::throwBadMember(QStringLiteral("port"));
    info.port = int(port);
    info.host = syncDetail::optionalString(object, QStringLiteral("host"));
    info.serverTime = json::optionalInteger(object, QStringLiteral("serverTime"), {});
    return info;
}

HubInfo HubInfo::withHost(const QString& newHost) const
{
    HubInfo copy = *this;
    copy.host = newHost;
    return copy;
}
