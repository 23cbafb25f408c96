/*
 * Writes the hub's pairing answer as JSON text and reads it back, leaving the nested hub object's
 * own members to HubInfo in both directions.
 */
#include "sync/hub/PairResponse.h"

#include "core/json/JsonReader.h"
#include "data/JsonText.h"

QByteArray PairResponse::toJson() const
{
    QByteArray out("{\"token\":");
    appendJsonString(out, token);
    out.append(",\"hub\":");
    hub.appendJson(out);
    out.append(",\"devicePrefix\":");
    appendJsonString(out, devicePrefix);
    out.append('}');
    return out;
}

PairResponse PairResponse::fromJson(const QJsonObject& object)
{
    PairResponse response;
    response.token = json::requireString(object, QStringLiteral("token"), {});
    // An absent "hub" gives an undefined value here, and requireObject is what judges it.
    response.hub =
        HubInfo::fromJson(json::requireObject(object.value(QStringLiteral("hub")), QStringLiteral("hub")));
    response.devicePrefix = json::requireString(object, QStringLiteral("devicePrefix"), {});
    return response;
}
