/*
 * Converts a push to and from JSON, with the change list handled by the same helpers as in a pull
 * page.
 */
#include "sync/PushRequest.h"

#include "core/json/JsonReader.h"
#include "data/JsonText.h"
#include "sync/ChangeList_p.h"

QByteArray PushRequest::toJson() const
{
    QByteArray out("{\"deviceId\":");
    // Appended through the helper because a string needs quotes and escaping.
    appendJsonString(out, deviceId);
    out.append(",\"changes\":");
    syncDetail::appendChanges(out, changes);
    out.append('}');
    return out;
}

PushRequest PushRequest::fromJson(const QJsonObject& object)
{
    PushRequest request;
    request.deviceId = json::requireString(object, QStringLiteral("deviceId"), {});
    request.changes = syncDetail::readChanges(object);
    return request;
}
