#pragma once

// The HTTP and WebSocket server under the hub: hands each complete request to its route with a
// responder for a later answer, answers what no route takes with a plain 404, and lets a
// WebSocket upgrade go on only when its route has not refused it first.
#include "sync/hub/HubRoute.h"

#include <QAbstractHttpServer>

#include <optional>

class HubRouter;

class HubHttpServer final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit HubHttpServer(const HubRouter& router, QObject* parent = nullptr);
    ~HubHttpServer() override;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    const HubRouter& m_router;
    // Set by handleRequest for the missing handler that runs right after it.
    std::optional<AccessRefusal> m_refusal;
};
