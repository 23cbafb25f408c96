#pragma once

// The main register's change socket ("/sync/ws"), opened with the device token in the
// "authorization" header. Every message, whatever it holds, says that new changes wait; the
// socket closes for good on its first error, on its end, or when it has not connected within
// the connect time-out. A closed socket is not reopened here: the engine opens a new one after
// its next successful local-network pass.
#include "sync/client/HubClient.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QWebSocket;
class ScheduledTimer;
class Scheduler;

class HubSocket final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 connectTimeoutMs = 5000;
    // The main register sends a few dozen bytes a message; anything far larger ends the socket.
    static constexpr qint64 maxMessageBytes = 4096;

    HubSocket(const QUrl& address,
              const HubClient::Headers& headers,
              Scheduler& scheduler,
              QObject* parent = nullptr);
    ~HubSocket() override;

    [[nodiscard]] bool isConnected() const { return m_connected; }

signals:
    void connected();
    void messageReceived();
    // Once, when the socket failed to open, failed or ended; nothing arrives after it.
    void closed();

private:
    void shutDown();

    QPointer<QWebSocket> m_socket;
    std::unique_ptr<ScheduledTimer> m_connectDeadline;
    bool m_connected = false;
    bool m_closed = false;
};
