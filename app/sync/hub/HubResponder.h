#pragma once

#include <QByteArray>
#include <QHttpServerResponder>
#include <QLatin1StringView>
#include <QPointer>

class QTcpSocket;

// Answers one request, later than the HTTP server's call if need be: writes only while the
// connection is still open (a device that gave up meanwhile gets nothing), at most once, and tells
// the connection's guard that the answer is out.
class HubResponder
{
public:
    HubResponder(QHttpServerResponder&& responder, QTcpSocket* socket);

    // `body` with the single header content-type "application/json; charset=utf-8".
    void json(int status, const QByteArray& body);
    // 200 {"ok":true}.
    void ok();
    // {"error": code}.
    void error(int status, QLatin1StringView code);
    void text(int status, const QByteArray& body);
    // The generic answer to a failure of the server itself.
    void serverError();

    [[nodiscard]] bool answered() const { return m_answered; }

private:
    void write(int status, const QByteArray& body, const QByteArray& contentType);

    QHttpServerResponder m_responder;
    QPointer<QTcpSocket> m_socket;
    bool m_answered = false;
};
