/*
 * Builds the pairing request's JSON text by hand in a fixed member order and reads the same four
 * members back, so a name changed in one direction must change in the other.
 */
#include "sync/hub/PairRequest.h"

#include "core/json/JsonReader.h"
#include "data/JsonText.h"

QByteArray PairRequest::toJson() const
{
    QByteArray out("{\"code\":");
    appendJsonString(out, code);
    out.append(",\"deviceId\":");
    appendJsonString(out, deviceId);
    out.append(",\"deviceName\":");
    appendJsonString(out, deviceName);
    out.append(",\"mode\":");
    appendJsonString(out, enumCode(mode));
    out.append('}');
    return out;
}

PairRequest PairRequest::fromJson(const QJsonObject& object)
{
    PairRequest request;
    request.code = json::requireString(object, QStringLiteral("code"), {});
    request.deviceId = json::requireString(object, QStringLiteral("deviceId"), {});
    request.deviceName = json::requireString(object, QStringLiteral("deviceName"), {});
    // Read last, so a missing text is reported before an unknown mode code is.
    request.mode = enumByCode<DeviceMode>(json::requireString(object, QStringLiteral("mode"), {}));
    return request;
}
