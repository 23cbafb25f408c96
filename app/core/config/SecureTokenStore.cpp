/*
 * Serves tokens from a memory map in front of the secure store it is given. loadSecureTokenStore()
 * reads each key there, falls back to the file and then to the preferences, and writes what it
 * found into the store before it clears the old copies. A store call or a preference that fails on
 * the way ends in null, not in a half-filled object. Afterwards writeToken() updates the map and
 * then waits for the secure store.
 */
#include "core/config/SecureTokenStore.h"

#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/config/TokenStoreError.h"
#include "plugins/api/SecureCredentialStore.h"

#include <QFile>

// The store is held by reference and not owned, so it must outlive this object.
SecureTokenStore::SecureTokenStore(SecureCredentialStore& store, QHash<QString, QString> tokens)
    : m_store(store)
    , m_tokens(std::move(tokens))
{
}

std::optional<QString> SecureTokenStore::readToken(const QString& key) const
{
    const auto found = m_tokens.constFind(key);
    if (found == m_tokens.constEnd())
        return std::nullopt;
    return *found;
}

QCoro::Task<void> SecureTokenStore::writeToken(QString key, std::optional<QString> value)
{
    SecureCredentialStore::Result result;
    if (value) {
        m_tokens.insert(key, *value);
        result = co_await m_store.write(key, *value);
    } else {
        m_tokens.remove(key);
        result = co_await m_store.remove(key);
    }
    if (!result.ok)
        throw TokenStoreError("Güvenli depo yazılamadı (" + key.toStdString() +
                              "): " + result.error.toStdString());
}

QCoro::Task<std::unique_ptr<SecureTokenStore>> loadSecureTokenStore(SecureCredentialStore* store,
                                                                    Preferences& prefs,
                                                                    QString fallbackFilePath)
{
    if (!store || store->unavailableReason())
        co_return std::unique_ptr<SecureTokenStore>();
    QHash<QString, QString> fileTokens;
    try {
        fileTokens = FileTokenStore::readFile(fallbackFilePath);
    } catch (const TokenStoreError&) {
        // An unreadable fallback file holds nothing we could move; it is left alone.
    }

    QHash<QString, QString> tokens;
    try {
        for (const QString& key : TokenStore::keys()) {
            const SecureCredentialStore::Result stored = co_await store->read(key);
            // A result that is ok but has no value means the key isn't stored yet; only a failed
            // call gives up.
            if (!stored.ok)
                co_return std::unique_ptr<SecureTokenStore>();
            const std::optional<QString> inPrefs = prefs.stringValue(key);
            const auto inFile = fileTokens.constFind(key);
            // With nothing stored, "a" in the file and "b" in the preferences, "a" is written to
            // the store and "b" is dropped.
            std::optional<QString> keep = stored.value;
            if (!keep && inFile != fileTokens.constEnd())
                keep = *inFile;
            if (!keep && inPrefs && !inPrefs->isEmpty())
                keep = inPrefs;
            // Skipped when the store's own value won, so a start with nothing to move writes
            // nothing.
            if (keep && keep != stored.value) {
                const SecureCredentialStore::Result written = co_await store->write(key, *keep);
                if (!written.ok)
                    co_return std::unique_ptr<SecureTokenStore>();
            }
            // Comes after the write has succeeded, so a failed write leaves the preference in
            // place. Empty values are cleared here too.
            if (inPrefs)
                prefs.remove(key);
            if (keep)
                tokens.insert(key, *keep);
        }
    } catch (const std::exception&) {
        co_return std::unique_ptr<SecureTokenStore>();
    }
    // Every token of the file is in the secure store now.
    if (!fileTokens.isEmpty())
        QFile::remove(fallbackFilePath);
    co_return std::make_unique<SecureTokenStore>(*store, std::move(tokens));
}
