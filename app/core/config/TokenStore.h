#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The access tokens of the cloud, the relay and the main register, read and written by
// every subsystem through this one interface. Reads answer at once from memory.
class TokenStore
{
public:
    static constexpr const char* cloudToken = "cloud.token";
    static constexpr const char* relayToken = "relay.token";
    static constexpr const char* hubToken = "hub.token";

    // In the order in which they are loaded at start.
    [[nodiscard]] static QStringList keys()
    {
        return {QString::fromLatin1(cloudToken), QString::fromLatin1(relayToken),
                QString::fromLatin1(hubToken)};
    }

    virtual ~TokenStore() = default;

    [[nodiscard]] virtual std::optional<QString> readToken(const QString& key) const = 0;
    // None deletes the token. The memory copy changes first, so a read right after the call
    // sees the new value; a failure to persist reaches the caller. The key is taken by value:
    // a caller may pass a temporary and leave the write running (the secure store is slow).
    virtual QCoro::Task<void> writeToken(QString key, std::optional<QString> value) = 0;
};
