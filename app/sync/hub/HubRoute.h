#pragma once

#include "sync/hub/HubRequest.h"

#include <QHttpServerRequest>
#include <QLatin1StringView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HubResponder;

// Who may call a route.
enum class RouteAccess
{
    open,      // anyone on the network
    device,    // a paired terminal or waiter device; caller-ID phones are refused
    anyDevice, // any paired device, caller-ID phones included
};

// A sender refused on a route (401 or 403 and its code), also before a WebSocket upgrade.
struct AccessRefusal
{
    int status = 401;
    QLatin1StringView code;
};

struct HubRoute
{
    QHttpServerRequest::Method method = QHttpServerRequest::Method::Get;
    QString path;
    RouteAccess access = RouteAccess::open;
    // The largest body the route reads from a sender it knows; others get the small limit.
    qint64 bodyLimit = 0;
    // Answers a complete request.
    std::function<void(HubRequest, std::shared_ptr<HubResponder>)> handle;
    // For the WebSocket route: decides an upgrade request before the upgrade; none lets it on.
    std::function<std::optional<AccessRefusal>(const HubRequest&)> checkUpgrade;
};
