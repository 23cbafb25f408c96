/*
 * Writes a page of changes as JSON text piece by piece and reads one back member by member,
 * sharing the change list's format with the push request through syncDetail.
 */
#include "sync/PullResponse.h"

#include "core/json/JsonReader.h"
#include "data/JsonText.h"
#include "sync/ChangeList_p.h"

QByteArray PullResponse::toJson() const
{
    QByteArray out("{\"changes\":");
    syncDetail::appendChanges(out, changes);
    // Numbers and booleans go out as bare literals, which need no escaping, unlike strings.
    out.append(",\"lastSeq\":");
    out.append(QByteArray::number(lastSeq));
    out.append(",\"hasMore\":");
    out.append(hasMore ? "true" : "false");
    out.append(",\"serverTime\":");
    out.append(QByteArray::number(serverTime));
    out.append('}');
    return out;
}

PullResponse PullResponse::fromJson(const QJsonObject& object)
{
    PullResponse response;
    response.changes = syncDetail::readChanges(object);
    response.lastSeq = json::requireInteger(object, QStringLiteral("lastSeq"), {});
    response.hasMore = json::requireBool(object, QStringLiteral("hasMore"), {});
    response.serverTime = json::requireInteger(object, QStringLiteral("serverTime"), {});
    return response;
}
