/*
 * Writes a lock answer as compact JSON and reads one back. The unconfirmed flag is not written, so
 * an answer read here has it false.
 */
#include "sync/locks/LockResult.h"

#include "core/json/JsonReader.h"
#include "data/JsonText.h"

QByteArray LockResult::toJson() const
{
    QByteArray out("{\"granted\":");
    out.append(granted ? "true" : "false");
    if (holderName) {
        out.append(",\"holderName\":");
        appendJsonString(out, *holderName);
    }
    if (expiresAt) {
        out.append(",\"expiresAt\":");
        out.append(QByteArray::number(*expiresAt));
    }
    out.append('}');
    return out;
}

LockResult LockResult::fromJson(const QJsonObject& object)
{
    LockResult result;
    result.granted = json::requireBool(object, QStringLiteral("granted"), {});
    // A missing or null name leaves holderName empty; a value of another type, such as the number
    // 5, is rejected through throwBadMember.
    const QJsonValue holder = object.value(QStringLiteral("holderName"));
    if (holder.isString())
        result.holderName = holder.toString();
    else if (!holder.isUndefined() && !holder.isNull())
        json::throwBadMember(QStringLiteral("holderName"));
    result.expiresAt = json::optionalInteger(object, QStringLiteral("expiresAt"), {});
    return result;
}
