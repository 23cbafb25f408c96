/*
 * Keeps the tokens in a memory map and mirrors the whole map to one JSON file. load() fills the
 * map through readFile(), merges in values still held by the preferences, and saves before it
 * deletes them there. From then on readToken() answers from the map alone, while writeToken()
 * changes the map first and then rewrites the file through save(). Failures surface as
 * TokenStoreError, except in load(), which logs them and still hands back a store.
 */
#include "core/config/FileTokenStore.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStoreError.h"
#include "core/files/PrivateFiles.h"
#include "core/logging/FileLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

std::string fileText(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

// Three tokens of a few hundred bytes each; a larger file is not one of ours.
constexpr qint64 maxFileBytes = 64 * 1024;

} // namespace

QString FileTokenStore::filePathIn(const QString& appDataFolder)
{
    return QDir(appDataFolder).filePath(QStringLiteral("tokens.json"));
}

QHash<QString, QString> FileTokenStore::readFile(const QString& filePath)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = PrivateFiles::readRegularFile(filePath, maxFileBytes);
    } catch (const PrivateFiles::ReadError& error) {
        throw TokenStoreError("Anahtar dosyası okunamıyor: " + std::string(error.what()));
    }
    // No bytes at all counts as no tokens yet; a file of zero length goes on and fails the JSON
    // parse below.
    if (!bytes)
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw TokenStoreError("Anahtar dosyası bozuk: " + fileText(filePath));
    QHash<QString, QString> tokens;
    const QJsonObject object = document.object();
    // Only the known keys are taken: {"cloud.token":"","hub.token":"x"} gives just hub.token.
    // Other entries are gone after the next save().
    for (const QString& key : TokenStore::keys()) {
        const QJsonValue value = object.value(key);
        if (value.isString() && !value.toString().isEmpty())
            tokens.insert(key, value.toString());
    }
    return tokens;
}

std::unique_ptr<FileTokenStore> FileTokenStore::load(const QString& filePath, Preferences& prefs)
{
    QHash<QString, QString> tokens;
    bool fileUsable = true;
    try {
        tokens = readFile(filePath);
    } catch (const TokenStoreError& error) {
        fileUsable = false;
        logWarning(QStringLiteral("Anahtar dosyası okunamadı"), QString::fromUtf8(error.what()));
    }
    auto store = std::make_unique<FileTokenStore>(filePath, tokens);
    // Moving tokens now would make save() replace the file that couldn't be read, so the
    // preferences stay untouched.
    if (!fileUsable)
        return store;

    QStringList moved;
    for (const QString& key : TokenStore::keys()) {
        std::optional<QString> legacy;
        try {
            legacy = prefs.stringValue(key);
        } catch (const PreferenceTypeError&) {
            continue;
        }
        if (!legacy)
            continue;
        if (!store->m_tokens.contains(key) && !legacy->isEmpty())
            store->m_tokens.insert(key, *legacy);
        // Reached for an empty or outranked value too, so that copy also leaves the preferences.
        moved << key;
    }
    if (moved.isEmpty())
        return store;
    try {
        // Save first: if it throws, no preference has been removed yet and the next load() tries
        // again. The tokens taken over still answer reads from memory.
        store->save();
        for (const QString& key : moved)
            prefs.remove(key);
    } catch (const std::exception& error) {
        logWarning(QStringLiteral("Anahtarlar tercihlerden taşınamadı"), QString::fromUtf8(error.what()));
    }
    return store;
}

FileTokenStore::FileTokenStore(QString filePath, QHash<QString, QString> tokens)
    : m_filePath(std::move(filePath))
    , m_tokens(std::move(tokens))
{
}

std::optional<QString> FileTokenStore::readToken(const QString& key) const
{
    const auto found = m_tokens.constFind(key);
    if (found == m_tokens.constEnd())
        return std::nullopt;
    return *found;
}

QCoro::Task<void> FileTokenStore::writeToken(QString key, std::optional<QString> value)
{
    if (value)
        m_tokens.insert(key, *value);
    else
        m_tokens.remove(key);
    // Runs without suspending; an exception from save() is kept in the task and rethrown to
    // whoever awaits it.
    save();
    co_return;
}

void FileTokenStore::save() const
{
    // An empty map is stored as no file, so removing the last token deletes it.
    if (m_tokens.isEmpty()) {
        if (QFile::exists(m_filePath) && !QFile::remove(m_filePath))
            throw TokenStoreError("Anahtar dosyası silinemedi: " + fileText(m_filePath));
        return;
    }
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        throw TokenStoreError("Anahtar klasörü oluşturulamadı: " + fileText(m_filePath));
    QJsonObject object;
    for (auto it = m_tokens.constBegin(); it != m_tokens.constEnd(); ++it)
        object.insert(it.key(), it.value());
    QSaveFile file(m_filePath);
    // The temporary file is made private before any token is written into it; the rename
    // keeps its mode.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw TokenStoreError("Anahtar dosyası yazılamadı: " + fileText(m_filePath));
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false and leaves the old file in place.
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw TokenStoreError("Anahtar dosyası yazılamadı: " + fileText(m_filePath));
}
