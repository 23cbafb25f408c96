#pragma once

#include "plugins/api/SecureCredentialStore.h"

// Secrets in the desktop keyring (Secret Service) through QtKeychain, under one service name.
// Only where a session bus already runs: otherwise the libraries below would start a bus and a
// keyring daemon of their own, which outlive the program.
class KeychainCredentialStore final : public SecureCredentialStore
{
public:
    explicit KeychainCredentialStore(QString service);

    // Without a session bus: its reason, and every call fails at once.
    [[nodiscard]] std::optional<QString> unavailableReason() const override;

    QCoro::Task<Result> read(const QString& key) override;
    QCoro::Task<Result> write(const QString& key, const QString& value) override;
    QCoro::Task<Result> remove(const QString& key) override;

private:
    QString m_service;
};
