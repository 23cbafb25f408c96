#pragma once

#include "core/config/PreferenceTypeError.h"
#include "core/config/PreferencesWriteError.h"

#include <QCoroTask>
#include <QSettings>
#include <QString>

#include <optional>

// The device's own settings (identity, mode, language, theme, connection, backup and sound
// bookkeeping), kept in one INI file. Reads answer from the memory copy; every write is
// persisted before it returns. Tokens never go here: they live in the TokenStore.
class Preferences
{
public:
    // The file beside the program's other data: "preferences.ini" in the application-support
    // folder.
    [[nodiscard]] static QString filePathIn(const QString& appDataFolder);

    // When the file at `filePath` exists but can't be read as preferences (empty, not a file,
    // unreadable, or not INI text), renames it to "<name>.damaged-<yyyyMMdd-HHmmss>" so a fresh
    // file takes its place and the bad one stays for inspection. Returns the new name, or an
    // empty text when the file was sound or absent; throws PreferencesWriteError when it can't be
    // moved.
    [[nodiscard]] static QString setAsideIfDamaged(const QString& filePath);

    explicit Preferences(const QString& filePath);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    [[nodiscard]] QString filePath() const { return m_settings.fileName(); }
    [[nodiscard]] bool contains(const QString& key) const;

    // None when the key is absent. A stored value of another kind than the one asked for is a
    // programming error: PreferenceTypeError.
    [[nodiscard]] std::optional<QString> stringValue(const QString& key) const;
    [[nodiscard]] std::optional<bool> boolValue(const QString& key) const;
    [[nodiscard]] std::optional<qint64> intValue(const QString& key) const;
    [[nodiscard]] std::optional<double> doubleValue(const QString& key) const;

    // Throw PreferencesWriteError when the file cannot be written; the memory copy keeps the
    // new value.
    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void remove(const QString& key);
    // As setInt, with the file written on a pool thread, so a flush that has to wait for a busy
    // disk (right after a backup wrote the database's size to it) never holds the UI thread.
    // Every Preferences of the process on this file reads the value once the task completes.
    QCoro::Task<void> setIntOffThread(const QString& key, qint64 value);

private:
    [[nodiscard]] std::optional<QString> rawText(const QString& key) const;
    void write(const QString& key, const QVariant& value);
    void persist();

    mutable QSettings m_settings;
};
