#pragma once

#include "core/config/TokenStore.h"

#include <QHash>
#include <QString>

#include <memory>

class Preferences;
class SecureCredentialStore;

// The tokens in the operating system's secure store, with a memory copy that answers reads.
class SecureTokenStore final : public TokenStore
{
public:
    SecureTokenStore(SecureCredentialStore& store, QHash<QString, QString> tokens);

    [[nodiscard]] std::optional<QString> readToken(const QString& key) const override;
    // Throws TokenStoreError when the secure store fails; the memory copy keeps the new value.
    QCoro::Task<void> writeToken(QString key, std::optional<QString> value) override;

private:
    SecureCredentialStore& m_store;
    QHash<QString, QString> m_tokens;
};

// Loads the tokens from the secure store and moves into it every token still kept in the
// preferences or in the fallback file of an earlier run (the secure store's own value wins;
// then the file's; then the preferences'), removing those copies. Yields null when the secure
// store can't be used (without calling it at all when it says so beforehand), which the caller
// logs once before serving tokens from the fallback file.
QCoro::Task<std::unique_ptr<SecureTokenStore>> loadSecureTokenStore(SecureCredentialStore* store,
                                                                    Preferences& prefs,
                                                                    QString fallbackFilePath);
