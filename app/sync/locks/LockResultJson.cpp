/*
 * Turns a lock answer into the hub's JSON and back, appending the members by hand in a fixed
 * order. The unconfirmed flag stays out of the text, so a parsed answer has it false.
 */
#include "sync/locks/LockResultJson.h"

#include "core/json/JsonReader.h"
#include "data/JsonText.h"

QByteArray lockResultJson(const LockResult& result)
{
    QByteArray out("{\"granted\":");
    out.append(result.granted ? "true" : "false");
    if (result.holderName) {
        out.append(",\"holderName\":");
        appendJsonString(out, *result.holderName);
    }
    if (result.expiresAt) {
        out.append(",\"expiresAt\":");
        out.append(QByteArray::number(*result.expiresAt));
    }
    out.append('}');
    return out;
}

LockResult lockResultFromJson(const QJsonObject& object)
{
    LockResult result;
    result.granted = json::requireBool(object, QStringLiteral("granted"), {});
    // value() gives undefined for a missing member, so missing and null both pass, while 5 or []
    // reaches throwBadMember.
    const QJsonValue holder = object.value(QStringLiteral("holderName"));
    if (holder.isString())
        result.holderName = holder.toString();
    else if (!holder.isUndefined() && !holder.isNull())
        json::throwBadMember(QStringLiteral("holderName"));
    result.expiresAt = json::optionalInteger(object, QStringLiteral("expiresAt"), {});
    return result;
}
