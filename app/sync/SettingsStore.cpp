/*
 * Keeps settings as text rows found by key, and reads the store currency from the branch row.
 * Writes go through writeSetting, which looks for a row of the key, deleted or not, and hands the
 * change to the SyncWriteContext; reads of settings see live rows only. Each coroutine copies what
 * its database job needs into the closure, and the database and the write context have to outlive
 * the store's tasks.
 */
#include "sync/SettingsStore.h"

#include "data/AppDatabase.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/SettingsTable.h"
#include "sync/SyncWriteContext.h"

namespace {

using SettingColumn = SettingsTable::Meta::Idx;

const QString& quoted(int column) { return SettingsTable::Meta::layout().quotedNames[column]; }

// The clauses that find the row of a key, with the names of the table's declaration.
const QString& rowOfKeyClauses()
{
    // The live row first: the key is unique across deleted rows too.
    static const QString clauses = QStringLiteral("WHERE %1 = ? ORDER BY %2 IS NOT NULL LIMIT 1")
                                       .arg(quoted(SettingColumn::key), quoted(SettingColumn::deletedAt));
    // `IS NOT NULL` yields 0 for a live row and 1 for a deleted one, so ascending order puts the
    // live row first and LIMIT 1 takes a deleted row only when no live one exists.
    return clauses;
}

// For reads: a deleted row counts as no setting at all, unlike in the clauses used for writing.
const QString& liveRowOfKeyClauses()
{
    static const QString clauses = QStringLiteral("WHERE %1 = ? AND %2 IS NULL LIMIT 1")
                                       .arg(quoted(SettingColumn::key), quoted(SettingColumn::deletedAt));
    return clauses;
}

} // namespace

void SettingsStore::writeSetting(Connection& connection,
                                 const AppDatabase& database,
                                 SyncWriteContext& writer,
                                 const QString& key,
                                 const QString& value)
{
    // The key is unique across deleted rows too, so a deleted row of the key is revived rather
    // than shadowed by a second row that the database would refuse.
    const std::optional<Setting> existing =
        connection.selectOne(database.settings(), rowOfKeyClauses(), {key});
    // Only the columns set here are meant to change; the deletion mark is touched only when the
    // row found carries one.
    SettingsCompanion changes;
    changes.key = key;
    changes.value = value;
    if (existing && existing->deletedAt)
        changes.deletedAt = std::nullopt;
    // The id of the row found directs the write to that row; without one, the key has no row yet.
    writer.recordUpsert(connection, database.settings(), changes,
                        existing ? std::optional<QString>(existing->id) : std::nullopt);
}

SettingsStore::SettingsStore(AppDatabase& database, SyncWriteContext& writer)
    : m_database(database)
    , m_writer(writer)
{
}

QCoro::Task<std::optional<QString>> SettingsStore::getSetting(QString key)
{
    SqlParams params{SqlValue(key)}; // named: braced lists inside co_await trip g++ 12
    const std::optional<Setting> row =
        co_await m_database.selectOne(m_database.settings(), liveRowOfKeyClauses(), params);
    // Empty text reads as unset, which is how a value cleared through setSetting comes back as
    // none.
    if (!row || row->value.isEmpty())
        co_return std::nullopt;
    co_return row->value;
}

// Clearing a setting does not delete its row: no value is stored as empty text, which getSetting
// then reports as none.
QCoro::Task<void> SettingsStore::setSetting(QString key, std::optional<QString> value)
{
    AppDatabase* database = &m_database;
    SyncWriteContext* writer = &m_writer;
    const QString text = value.value_or(QString());
    auto body = [database, writer, key, text](Connection& connection) {
        writeSetting(connection, *database, *writer, key, text);
    };
    QCoro::Task<void> writing = m_database.transaction(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<void> SettingsStore::setBoolSetting(QString key, bool value)
{
    auto writing = setSetting(std::move(key), value ? QStringLiteral("true") : QStringLiteral("false"));
    co_await std::move(writing);
}

// Reports the default only while the key has no live row. Once there is one, just the exact text
// "true", as setBoolSetting writes it, counts as true; "TRUE", "1" or empty text gives false
// whatever the default.
LiveQuery* SettingsStore::watchBoolSetting(QString key,
                                           bool defaultValue,
                                           QObject* receiver,
                                           std::function<void(bool)> onValue)
{
    // The closures capture the database pointer, the key, the default and the callback, not
    // `this`, so they do not reach back into the store.
    AppDatabase* database = &m_database;
    return m_database.watch(
        {m_database.settings()},
        [database, key](Connection& connection) {
            return connection.selectOne(database->settings(), liveRowOfKeyClauses(), {key});
        },
        receiver,
        [onValue = std::move(onValue), defaultValue](const std::optional<Setting>& row) {
            onValue(row ? row->value == QLatin1String("true") : defaultValue);
        });
}

QCoro::Task<void> SettingsStore::saveCurrencySetting(QString key, QString value)
{
    AppDatabase* database = &m_database;
    SyncWriteContext* writer = &m_writer;
    auto body = [database, writer, key, value](Connection& connection) {
        writeSetting(connection, *database, *writer, key, value);
    };
    QCoro::Task<void> writing = m_database.run(std::move(body));
    co_await std::move(writing);
}

// The currency comes from the branch whose id the write context holds, not from the settings
// table. TRY stands in only when that branch has no row; a row with an empty currency is returned
// as it is.
QCoro::Task<QString> SettingsStore::getStoreCurrency()
{
    SqlParams params{SqlValue(m_writer.branchId())};
    auto reading = m_database.selectOne(
        m_database.branches(),
        QStringLiteral("WHERE %1 = ?").arg(BranchesTable::Meta::layout().quotedNames[EnvelopeColumn::id]),
        params);
    const std::optional<Branch> branch = co_await std::move(reading);
    co_return branch ? branch->currency : QStringLiteral("TRY");
}
