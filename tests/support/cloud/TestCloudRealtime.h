#pragma once

// The test cloud's notification service: a WebSocket server on 127.0.0.1 speaking the server
// side of the Pusher Channels protocol 7 for private channels: connection established with a
// socket id and an activity timeout, subscription checked against the HMAC-SHA256 signature
// that the cloud API hands out, ping and pong, and channel events.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWebSocket;
class QWebSocketServer;

class TestCloudRealtime : public QObject
{
    Q_OBJECT
public:
    explicit TestCloudRealtime(QObject* parent = nullptr);
    ~TestCloudRealtime() override;

    [[nodiscard]] quint16 port() const;
    [[nodiscard]] const QString& key() const { return m_key; }
    // "<key>:<hex HMAC-SHA256 of socket id + ':' + channel>", what "/broadcasting/auth" answers.
    [[nodiscard]] QString sign(const QString& socketId, const QString& channel) const;

    void setAccepting(bool accepting) { m_accepting = accepting; }
    // Below 0: the connection frame names no activity timeout.
    void setActivityTimeout(int seconds) { m_activityTimeout = seconds; }
    void dropAll();
    [[nodiscard]] int subscribedCount() const;
    [[nodiscard]] int pingsReceived() const { return int(m_received.count(QStringLiteral("pusher:ping"))); }
    // The events of the frames the clients sent, in order.
    [[nodiscard]] const QStringList& received() const { return m_received; }
    void broadcast(const QString& channel, const QString& event, const QJsonObject& data);
    // Sends this text frame, whatever it holds, to every connected socket.
    void sendRaw(const QString& text);

signals:
    void subscribed();

private:
    struct Client
    {
        QPointer<QWebSocket> socket;
        QString socketId;
        QString channel; // empty until subscribed
    };

    void onConnection();
    void onFrame(QWebSocket* socket, const QString& text);
    static void sendFrame(QWebSocket* socket,
                          const QString& event,
                          const QJsonObject& data,
                          const QString& channel = {});

    QWebSocketServer* m_server = nullptr;
    QString m_key;
    QByteArray m_secret;
    bool m_accepting = true;
    int m_activityTimeout = 120;
    QStringList m_received;
    int m_nextSocket = 1;
    QList<Client> m_clients;
};
