#pragma once

#include "data/DataFwd.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class SyncWriteContext;

// The branch-wide settings: one text row per key in the replicated `settings` table, written
// through the write path so that every device of the branch gets them. Booleans are "true" and
// "false"; no value is the empty text. Database and write-path failures reach the caller.
class SettingsStore
{
public:
    SettingsStore(AppDatabase& database, SyncWriteContext& writer);

    // The value of the live row of `key`; none when there is none or it holds the empty text.
    QCoro::Task<std::optional<QString>> getSetting(QString key);
    // Upserts the row of `key` in one transaction, keeping an existing row's id, so a device
    // never makes two rows of one key. None is stored as the empty text.
    QCoro::Task<void> setSetting(QString key, std::optional<QString> value);
    QCoro::Task<void> setBoolSetting(QString key, bool value);
    // Calls `onValue` at once and after every change of `settings`: `defaultValue` while no
    // live row has the key, else whether its value is exactly "true". The live query is a
    // child of `receiver` and ends with it.
    LiveQuery* watchBoolSetting(QString key,
                                bool defaultValue,
                                QObject* receiver,
                                std::function<void(bool)> onValue);
    // The currency service's own upsert of a setting; the write path's transaction covers it.
    QCoro::Task<void> saveCurrencySetting(QString key, QString value);
    // The `currency` of this device's branch row (deleted or not); "TRY" without one.
    QCoro::Task<QString> getStoreCurrency();

    // Inside a transaction on the worker: the upsert of setSetting, so one transaction can
    // write several keys.
    static void writeSetting(Connection& connection,
                             const AppDatabase& database,
                             SyncWriteContext& writer,
                             const QString& key,
                             const QString& value);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
};
