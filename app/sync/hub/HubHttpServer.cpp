/*
 * Looks each request up in the router and hands a copy of it, with a shared responder, to the
 * route, which may answer after handleRequest has returned. When handleRequest returns false for a
 * request, missingHandler answers it with the stored refusal or a 404. The refusal passes between
 * the two calls in m_refusal, so both must concern the same request.
 */
#include "sync/hub/HubHttpServer.h"

#include "sync/hub/HubResponder.h"
#include "sync/hub/HubRouter.h"

#include <QHttpServerRequest>
#include <QTcpSocket>

namespace {

bool asksForWebSocket(const QHttpServerRequest& request)
{
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace

HubHttpServer::HubHttpServer(const HubRouter& router, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
{
}

HubHttpServer::~HubHttpServer() = default;

bool HubHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // A refusal left from an earlier request would otherwise be sent as the answer to this one.
    m_refusal.reset();
    const HubRoute* route = m_router.find(request.method(), request.url().path(QUrl::FullyEncoded));
    if (!route)
        return false;
    HubRequest copy = HubRequest::copyOf(request);
    if (asksForWebSocket(request)) {
        if (!route->checkUpgrade)
            return false;
        // Returning true lets the upgrade happen, so a refusal goes to the missing handler.
        m_refusal = route->checkUpgrade(copy);
        return !m_refusal;
    }
    route->handle(std::move(copy), std::make_shared<HubResponder>(makeResponder(request, socket), socket));
    return true;
}

void HubHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    HubResponder responder(makeResponder(request, socket), socket);
    // The exchange empties m_refusal as it reads it, so one refusal answers one request.
    if (const std::optional<AccessRefusal> refusal = std::exchange(m_refusal, std::nullopt)) {
        responder.error(refusal->status, refusal->code);
        socket->disconnectFromHost();
        return;
    }
    if (request.method() == QHttpServerRequest::Method::Head)
        responder.text(404, {}); // an answer to HEAD carries no body
    else
        responder.text(404, QByteArrayLiteral("Not Found"));
    if (asksForWebSocket(request))
        socket->disconnectFromHost();
}
