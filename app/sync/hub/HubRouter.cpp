/*
 * Keeps the routes in a list and finds one by method and exact path, either for the HTTP server or
 * from a bare request head. From the head alone it also tells how large a body may be, whether the
 * sender's token is known and whether the path takes upgrades, so these can be settled before the
 * body is read.
 */
#include "sync/hub/HubRouter.h"

#include "sync/hub/DeviceToken.h"

#include <QUrlQuery>

#include <algorithm>

namespace {

// The match is case-sensitive: "get" names no method, so such a head finds no route and gets the
// small body limit.
std::optional<QHttpServerRequest::Method> methodNamed(const QByteArray& name)
{
    using Method = QHttpServerRequest::Method;
    static const std::pair<const char*, Method> methods[] = {
        {"GET", Method::Get},     {"PUT", Method::Put},         {"DELETE", Method::Delete},
        {"POST", Method::Post},   {"HEAD", Method::Head},       {"OPTIONS", Method::Options},
        {"PATCH", Method::Patch}, {"CONNECT", Method::Connect}, {"TRACE", Method::Trace},
    };
    for (const auto& [text, method] : methods) {
        if (name == text)
            return method;
    }
    return std::nullopt;
}

} // namespace

HubRouter::HubRouter(HubLimits limits, std::function<bool(const QString&)> knowsToken)
    : m_limits(limits)
    , m_knowsToken(std::move(knowsToken))
{
}

void HubRouter::add(HubRoute route) { m_routes.append(std::move(route)); }

// The pointer leads into m_routes, and a later add may move the entries, so routes must be added
// before pointers are kept. With duplicates the first one added wins.
const HubRoute* HubRouter::find(QHttpServerRequest::Method method, QStringView path) const
{
    for (const HubRoute& route : m_routes) {
        if (route.method == method && route.path == path)
            return &route;
    }
    return nullptr;
}

const HubRoute* HubRouter::find(const RequestHead& head) const
{
    const std::optional<QHttpServerRequest::Method> method = methodNamed(head.method);
    if (!method)
        return nullptr;
    return find(*method, QString::fromLatin1(head.path));
}

qint64 HubRouter::bodyLimit(const RequestHead& head) const
{
    const HubRoute* route = find(head);
    if (!route)
        return m_limits.smallBodyBytes;
    const qint64 limit = route->bodyLimit;
    // With the default small limit of 64 KiB, an open route that asks for 1 MiB gets 64 KiB and a
    // route that asks for 4 KiB keeps 4 KiB. Neither needs a token lookup.
    if (limit <= m_limits.smallBodyBytes || route->access == RouteAccess::open)
        return std::min(limit, m_limits.smallBodyBytes);
    return knowsSender(head) ? limit : m_limits.smallBodyBytes;
}

bool HubRouter::knowsSender(const RequestHead& head) const
{
    const std::optional<QString> token =
        deviceTokenFrom(head.authorization, QUrlQuery(QString::fromLatin1(head.query)));
    return token && !token->isEmpty() && m_knowsToken(*token);
}

bool HubRouter::acceptsUpgrade(const RequestHead& head) const
{
    const HubRoute* route = find(head);
    // Tells only that the route has an upgrade check; the check itself runs later, in
    // HubHttpServer::handleRequest.
    return route && route->checkUpgrade;
}
