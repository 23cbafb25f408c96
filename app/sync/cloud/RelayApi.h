#pragma once

// The cloud relay: a mailbox through which paired devices off the local network reach the main
// register. The main register registers and removes devices with its cloud token and reads its
// mailbox; a device sends messages and asks whether the main register is online with the relay
// token it got at registration. Answers of the wrong shape throw FormatError.
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class CloudClient;

struct RelayRegistration
{
    QString branchId;
    qint64 cursor = 0; // where the device's cloud pull starts
    QString token;
};

struct RelaySendResult
{
    bool duplicate = false; // the relay had this message id already: it counts as sent
    bool hubOnline = false;
    qint64 seq = 0;
};

// One mailbox entry. `payload` is empty when the relay's is not an object.
struct RelayMessage
{
    QString id;
    QString type;
    QJsonObject payload;
    std::optional<QString> senderId; // "origin"."deviceId", stamped by the relay
    qint64 seq = 0;
};

struct RelayInboxPage
{
    bool hasMore = false;
    qint64 lastSeq = 0;
    QList<RelayMessage> messages;
};

inline constexpr int relayInboxLimit = 100;

// POST "/relay/devices" with the main register's token.
QCoro::Task<RelayRegistration> registerRelayDevice(CloudClient& client,
                                                   QString deviceId,
                                                   QString deviceName,
                                                   QString mode);
// DELETE "/relay/devices/" + the id, with the main register's token.
QCoro::Task<void> removeRelayDevice(CloudClient& client, QString deviceId);
// GET "/relay/status" with a relay token: true only when "hub"."online" is exactly true.
QCoro::Task<bool> relayStatus(CloudClient& client);
// POST "/relay/messages" with a relay token.
QCoro::Task<RelaySendResult> sendRelayMessage(CloudClient& client,
                                              QString id,
                                              QJsonObject payload,
                                              QString type);
// GET "/relay/inbox" from `since`, 100 at most, with the main register's token. Refuses a page
// that does not follow on from `since`: more messages than asked for, a message that is no
// object or whose "seq" is missing or does not rise above `since` one after another, or
// "hasMore" on a page that made no progress.
QCoro::Task<RelayInboxPage> fetchRelayInbox(CloudClient& client, qint64 since);
