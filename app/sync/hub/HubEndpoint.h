#pragma once

// One route of the hub server: its method and path, who may call it, the body it reads, and the coroutine
// that answers. Each route is a class in a file of its own under `routes/`, listed in HubRoutes.cpp. The
// server admits the sender before the route runs (HubContext::admit), so a route never decides 401 or 403
// itself; a route that looks its sender up in its own trip to the database worker calls the same admission
// after that trip.
#include "data/tables/PairedDevicesTable.h"
#include "sync/hub/HubRequest.h"
#include "sync/hub/HubRoute.h"

#include <QCoroTask>
#include <QHttpServerRequest>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class HubContext;
class HubResponder;

// One request as its route gets it.
struct HubCall
{
    HubRequest request;
    std::optional<PairedDevice> device; // the admitted sender; none on open routes and on routes
                                        // that look the sender up themselves
    std::shared_ptr<HubResponder> responder;
    QPointer<QObject> server;

    // The server (and with it the route and the context) went away during a wait.
    [[nodiscard]] bool serverGone() const { return !server; }
};

class HubEndpoint
{
public:
    HubEndpoint(HubContext& context,
                QHttpServerRequest::Method method,
                QString path,
                RouteAccess access,
                qint64 bodyLimit);
    virtual ~HubEndpoint();
    HubEndpoint(const HubEndpoint&) = delete;
    HubEndpoint& operator=(const HubEndpoint&) = delete;

    [[nodiscard]] QHttpServerRequest::Method method() const { return m_method; }
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] RouteAccess access() const { return m_access; }
    // The largest body the route reads from a sender the hub knows; others get the small limit.
    [[nodiscard]] qint64 bodyLimit() const { return m_bodyLimit; }

    // Whether the route looks its sender up itself, in the same trip to the database worker as its work, and
    // admits it with HubContext::admit; else the server does before `handle`.
    [[nodiscard]] virtual bool looksUpSenderItself() const { return false; }
    // For a route that takes a WebSocket upgrade: decides it before it happens.
    [[nodiscard]] virtual bool takesUpgrade() const { return false; }
    [[nodiscard]] virtual std::optional<AccessRefusal> checkUpgrade(const HubRequest& request) const;

    // Answers the admitted request; failures are mapped by the server (malformed input 400 "BAD_REQUEST",
    // anything else the generic 500).
    virtual QCoro::Task<void> handle(HubCall call) = 0;

protected:
    HubContext& context() const { return m_context; }

private:
    HubContext& m_context;
    QHttpServerRequest::Method m_method;
    QString m_path;
    RouteAccess m_access;
    qint64 m_bodyLimit;
};
