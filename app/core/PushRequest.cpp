/*
 * Converts a push request to and from JSON, the sender's device id first and then its changes.
 */
#include "core/PushRequest.h"

#include "core/ChangeList_p.h"
#include "core/JsonReader_p.h"
#include "data/JsonText.h"

QByteArray PushRequest::toJson() const
{
    QByteArray out("{\"deviceId\":");
    // Adds the quotes and escapes the id, so it must not be quoted here.
    appendJsonString(out, deviceId);
    out.append(",\"changes\":");
    detail::appendChanges(out, changes);
    out.append('}');
    return out;
}

PushRequest PushRequest::fromJson(const QJsonObject& object)
{
    PushRequest request;
    request.deviceId = detail::requireString(object, QStringLiteral("deviceId"), {});
    request.changes = detail::readChanges(object);
    return request;
}
