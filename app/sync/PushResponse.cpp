/*
 * Converts the answer to a push to and from JSON. Writing appends the text directly, and reading
 * checks each element of both lists, so that a bad one is reported with its position.
 */
#include "sync/PushResponse.h"

#include "core/json/JsonReader.h"
#include "data/JsonText.h"

QByteArray PushResponse::toJson() const
{
    QByteArray out("{\"accepted\":[");
    for (qsizetype i = 0; i < accepted.size(); ++i) {
        // The comma goes before each element but the first, so an empty list comes out as [] and
        // no comma trails.
        if (i > 0)
            out.append(',');
        appendJsonString(out, accepted[i]);
    }
    out.append("],\"rejected\":[");
    for (qsizetype i = 0; i < rejected.size(); ++i) {
        if (i > 0)
            out.append(',');
        out.append("{\"changeId\":");
        appendJsonString(out, rejected[i].changeId);
        out.append(",\"reason\":");
        appendJsonString(out, rejected[i].reason);
        out.append('}');
    }
    out.append("],\"serverTime\":");
    out.append(QByteArray::number(serverTime));
    out.append('}');
    return out;
}

PushResponse PushResponse::fromJson(const QJsonObject& object)
{
    PushResponse response;
    const QJsonArray accepted = json::requireArray(object, QStringLiteral("accepted"), {});
    for (qsizetype i = 0; i < accepted.size(); ++i) {
        // QJsonValue::toString gives an empty string for a value of another type, so without this
        // test a number would pass as an empty change id.
        if (!accepted.at(i).isString())
            json::throwBadMember(json::elementPath({}, QStringLiteral("accepted"), i));
        response.accepted.append(accepted.at(i).toString());
    }
    const QJsonArray rejected = json::requireArray(object, QStringLiteral("rejected"), {});
    for (qsizetype i = 0; i < rejected.size(); ++i) {
        // The path carries the index, so an error in a member names the entry it sits in.
        const QString path = json::elementPath({}, QStringLiteral("rejected"), i);
        const QJsonObject entry = json::requireObject(rejected.at(i), path);
        response.rejected.append({json::requireString(entry, QStringLiteral("changeId"), path),
                                  json::requireString(entry, QStringLiteral("reason"), path)});
    }
    response.serverTime = json::requireInteger(object, QStringLiteral("serverTime"), {});
    return response;
}
