#pragma once

#include "plugins/api/SecureCredentialStore.h"

// Secrets in the desktop keyring (Secret Service) through QtKeychain, under one service name.
class KeychainCredentialStore final : public SecureCredentialStore
{
public:
    explicit KeychainCredentialStore(QString service);

    QCoro::Task<Result> read(const QString& key) override;
    QCoro::Task<Result> write(const QString& key, const QString& value) override;
    QCoro::Task<Result> remove(const QString& key) override;

private:
    QString m_service;
};
