#pragma once

#include "core/config/TokenStore.h"

#include <QHash>
#include <QString>

#include <memory>

class Preferences;

// Where the tokens stay while the operating system's secure store can't be used: a JSON file
// that only the user can read (mode 0600) beside the program's data. Never the preferences
// file, which is not kept private.
class FileTokenStore final : public TokenStore
{
public:
    // "tokens.json" in the application-support folder.
    [[nodiscard]] static QString filePathIn(const QString& appDataFolder);
    // The tokens of the file; empty when it is absent. Throws TokenStoreError when it exists
    // but can't be read or isn't a token file.
    [[nodiscard]] static QHash<QString, QString> readFile(const QString& filePath);

    // Loads the file and takes over tokens an earlier version left in the preferences (the
    // file's own value wins). Never fails: a broken file is logged and read as empty, and a
    // token that can't be moved stays where it is until the next start.
    [[nodiscard]] static std::unique_ptr<FileTokenStore> load(const QString& filePath, Preferences& prefs);

    FileTokenStore(QString filePath, QHash<QString, QString> tokens);

    [[nodiscard]] std::optional<QString> readToken(const QString& key) const override;
    QCoro::Task<void> writeToken(QString key, std::optional<QString> value) override;

private:
    void save() const;

    QString m_filePath;
    QHash<QString, QString> m_tokens;
};
