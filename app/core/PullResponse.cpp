/*
 * Converts a pull response to and from JSON; writing fixes the member order by hand, while reading
 * looks members up by name and so accepts them in any order.
 */
#include "core/PullResponse.h"

#include "core/ChangeList_p.h"
#include "core/JsonReader_p.h"
#include "data/JsonText.h"

QByteArray PullResponse::toJson() const
{
    QByteArray out("{\"changes\":");
    detail::appendChanges(out, changes);
    out.append(",\"lastSeq\":");
    // Numbers and booleans are appended bare, since their text needs no escaping.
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
    // Each scalar goes through a require helper, so none is quietly defaulted here.
    PullResponse response;
    response.changes = detail::readChanges(object);
    response.lastSeq = detail::requireInteger(object, QStringLiteral("lastSeq"), {});
    response.hasMore = detail::requireBool(object, QStringLiteral("hasMore"), {});
    response.serverTime = detail::requireInteger(object, QStringLiteral("serverTime"), {});
    return response;
}
