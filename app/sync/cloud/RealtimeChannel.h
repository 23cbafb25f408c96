#pragma once

#include "core/time/Scheduler.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CloudClient;
class QWebSocket;

// The cloud's push notifications to the main register, so it reacts at once instead of at its
// next timer tick. It asks the cloud API for the channel's configuration, opens a WebSocket to
// the notification service it names (Pusher Channels protocol 7, 10 s to connect), subscribes
// to the one private channel with an authorisation from the cloud API, pings every
// max(activity timeout, 10) s and reconnects after 5 s doubling to 300 s; while the cloud
// reports the channel disabled it asks again every 900 s. Events of its channel go to the
// handler. Frames above 64 KiB end the connection; frames that are no JSON object are ignored.
class RealtimeChannel : public QObject
{
    Q_OBJECT
public:
    using EventHandler = std::function<void(const QString& event, const QJsonObject& data)>;

    static constexpr qint64 connectTimeoutMs = 10'000;
    static constexpr qint64 disabledRetryMs = 900'000;
    static constexpr qint64 firstReconnectMs = 5'000;
    static constexpr qint64 maxReconnectMs = 300'000;
    static constexpr quint64 maxFrameBytes = 64 * 1024;

    RealtimeChannel(std::unique_ptr<CloudClient> client,
                    EventHandler handler,
                    std::shared_ptr<Scheduler> scheduler,
                    QObject* parent = nullptr);
    ~RealtimeChannel() override;

    void start();
    // Ends every state: no timer stays armed and the socket is closed.
    void stop();

    [[nodiscard]] bool isConnected() const { return m_connected; }
    [[nodiscard]] bool isRunning() const { return m_running; }
    // Connection attempts since the last successful subscription.
    [[nodiscard]] int attempts() const { return m_attempts; }
    [[nodiscard]] const QString& channelName() const { return m_channel; }
    // Closed, with the next attempt armed.
    [[nodiscard]] bool isWaitingToReconnect() const { return m_reconnectTimer != nullptr; }

signals:
    void connectedChanged(bool connected);

private:
    QCoro::Task<void> openConnection();
    QCoro::Task<void> subscribe(QString socketId, QPointer<QWebSocket> socket);
    void onFrame(const QString& text);
    void onConnectionLost(std::optional<QString> error);
    void scheduleReconnect(qint64 delayMs);
    void closeSocket();
    void send(const QJsonObject& frame);
    void setConnected(bool connected);

    std::unique_ptr<CloudClient> m_client;
    EventHandler m_handler;
    std::shared_ptr<Scheduler> m_scheduler;

    QPointer<QWebSocket> m_socket;
    std::unique_ptr<ScheduledTimer> m_connectDeadline;
    std::unique_ptr<ScheduledTimer> m_reconnectTimer;
    std::unique_ptr<ScheduledTimer> m_pingTimer;
    QString m_channel;
    int m_attempts = 0;
    bool m_running = false;
    bool m_connected = false;
};

// The WebSocket address a configuration names: "wss" for the scheme "https", else "ws"; the
// host; the port, else 443 or 80; "/app/" + key and the protocol query. None without "channel"
// or "host", or with a port out of range.
[[nodiscard]] std::optional<QUrl> realtimeSocketUrl(const QJsonObject& config);
// GET "/realtime": the channel's configuration.
QCoro::Task<QJsonObject> getRealtimeConfig(CloudClient& client);
// POST "/broadcasting/auth": the authorisation of `socketId` for `channelName`.
QCoro::Task<QString> authorizeChannel(CloudClient& client, QString channelName, QString socketId);
