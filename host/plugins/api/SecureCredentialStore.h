#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The operating system's store for secrets (the desktop keyring).
class SecureCredentialStore
{
public:
    struct Result
    {
        bool ok = false;              // false: the store could not be used; see error
        std::optional<QString> value; // read: the stored text, none when the key is absent
        QString error;
    };

    virtual ~SecureCredentialStore() = default;

    // Why the store can't be used at all on this machine (no desktop session, say), or none
    // when it may be tried. A store that can't be used starts nothing on any call.
    [[nodiscard]] virtual std::optional<QString> unavailableReason() const { return std::nullopt; }

    virtual QCoro::Task<Result> read(const QString& key) = 0;
    virtual QCoro::Task<Result> write(const QString& key, const QString& value) = 0;
    // Removing a key that is not there succeeds.
    virtual QCoro::Task<Result> remove(const QString& key) = 0;
};
