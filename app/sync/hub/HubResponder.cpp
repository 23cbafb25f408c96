/*
 * Every kind of answer ends in write, which lets one answer through per responder and sends it
 * only on a connected socket.
 */
#include "sync/hub/HubResponder.h"

#include "sync/hub/ConnectionGuard.h"

#include <QTcpSocket>

HubResponder::HubResponder(QHttpServerResponder&& responder, QTcpSocket* socket)
    : m_responder(std::move(responder))
    , m_socket(socket)
{
}

void HubResponder::json(int status, const QByteArray& body)
{
    write(status, body, QByteArrayLiteral("application/json; charset=utf-8"));
}

void HubResponder::ok() { json(200, QByteArrayLiteral("{\"ok\":true}")); }

void HubResponder::error(int status, QLatin1StringView code)
{
    // The code goes in without JSON escaping, so it must hold no quotes, backslashes or control
    // characters.
    QByteArray body("{\"error\":\"");
    body.append(code.data(), code.size());
    body.append("\"}");
    json(status, body);
}

void HubResponder::text(int status, const QByteArray& body)
{
    write(status, body, QByteArrayLiteral("text/plain; charset=utf-8"));
}

void HubResponder::serverError() { text(500, QByteArrayLiteral("Internal Server Error")); }

void HubResponder::write(int status, const QByteArray& body, const QByteArray& contentType)
{
    if (m_answered)
        return;
    // Set before the socket is checked, so an answer that finds the connection closed still counts
    // as given and a later one is dropped too.
    m_answered = true;
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_responder.write(body, {{QByteArrayLiteral("Content-Type"), contentType}},
                      static_cast<QHttpServerResponder::StatusCode>(status));
    // The guard hears of the answer only after it has been handed to the HTTP responder.
    if (ConnectionGuard* guard = ConnectionGuard::of(m_socket))
        guard->responded();
}
