/*
 * Reads and writes translated names through the database, with reads limited to rows not marked
 * deleted. The load, save and watch methods wrap a query in a lambda that receives the connection,
 * and the static writeNameTranslations does the work of a save so that it can also run inside a
 * larger transaction. Writes go through SyncWriteContext instead of plain SQL. The free functions
 * at the end choose and normalise language codes.
 */
#include "backoffice/TranslationRepository.h"

#include "data/AppDatabase.h"
#include "data/tables/TranslationsTable.h"
#include "sync/SyncWriteContext.h"

#include <utility>

namespace {

const QString nameField = QStringLiteral("name");
// Shared by the database lookup and defaultLanguageCode, so both give the same answer when no
// language is flagged default.
const QString fallbackLanguage = QStringLiteral("tr");

} // namespace

TranslationRepository::TranslationRepository(AppDatabase& database, SyncWriteContext& writer)
    : m_database(database)
    , m_writer(writer)
{
}

LiveQuery* TranslationRepository::watchActiveLanguages(QObject* receiver,
                                                       std::function<void(const QList<Language>&)> onResult)
{
    const AppDatabase& db = m_database;
    // The table list names what the query reads; a query extended to another table needs that
    // table here too.
    return m_database.watch(
        {db.languages()},
        [&db](Connection& connection) {
            return connection.select(
                db.languages(), u"WHERE deleted_at IS NULL AND is_active = 1 ORDER BY is_default DESC, code");
        },
        receiver, std::move(onResult));
}

QCoro::Task<NameTranslations> TranslationRepository::loadNameTranslations(QString entityType,
                                                                          QString entityId)
{
    const AppDatabase& db = m_database;
    // The arguments are captured by value because this function's parameters are gone once it has
    // returned the task.
    return m_database.run([&db, entityType, entityId](Connection& connection) {
        NameTranslations texts;
        const auto rows =
            connection.select(db.translations(),
                              u"WHERE entity_type = ? AND entity_id = ? AND field = ? AND deleted_at IS NULL",
                              {entityType, entityId, nameField});
        for (const Translation& row : rows)
            texts.insert(row.locale, row.value);
        return texts;
    });
}

QCoro::Task<void> TranslationRepository::saveNameTranslations(QString entityType,
                                                              QString entityId,
                                                              NameTranslations texts)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // The texts are copied into the lambda as well, so edits made after the call do not change
    // what is saved.
    return m_database.transaction([&db, &writer, entityType, entityId, texts](Connection& connection) {
        writeNameTranslations(connection, db, writer, entityType, entityId, texts);
    });
}

LiveQuery* TranslationRepository::watchNameTranslations(
    QString entityType,
    QString languageCode,
    QObject* receiver,
    std::function<void(const QHash<QString, QString>&)> onResult)
{
    const AppDatabase& db = m_database;
    return m_database.watch(
        {db.translations()},
        [&db, entityType, languageCode](Connection& connection) {
            QHash<QString, QString> names;
            const auto rows = connection.select(
                db.translations(),
                u"WHERE entity_type = ? AND locale = ? AND field = ? AND deleted_at IS NULL",
                {entityType, languageCode, nameField});
            // Keyed by entity id, since type, language and field are fixed by the query; a lookup
            // then needs just the row's id.
            for (const Translation& row : rows)
                names.insert(row.entityId, row.value);
            return names;
        },
        receiver, std::move(onResult));
}

QCoro::Task<QString> TranslationRepository::defaultDocumentLanguage()
{
    const AppDatabase& db = m_database;
    return m_database.run([&db](Connection& connection) {
        const std::optional<Language> language =
            connection.selectOne(db.languages(), u"WHERE deleted_at IS NULL AND is_default = 1 LIMIT 1");
        return language ? language->code : fallbackLanguage;
    });
}

void TranslationRepository::writeNameTranslations(Connection& connection,
                                                  const AppDatabase& database,
                                                  SyncWriteContext& writer,
                                                  const QString& entityType,
                                                  const QString& entityId,
                                                  const NameTranslations& texts)
{
    // Deleted rows too: the unique key counts them, so a cleared translation is revived.
    QHash<QString, Translation> stored;
    const auto rows =
        connection.select(database.translations(), u"WHERE entity_type = ? AND entity_id = ? AND field = ?",
                          {entityType, entityId, nameField});
    for (const Translation& row : rows)
        stored.insert(row.locale, row);

    // Only languages present in texts are visited, so a stored translation missing from the map
    // stays as it is. To clear one, the caller must pass its language with an empty text.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString text = it.value().trimmed();
        const auto existing = stored.constFind(it.key());
        const bool found = existing != stored.cend();
        // Found and live differ for a deleted row: it still supplies its id, but counts as having
        // no text.
        const bool live = found && !existing->deletedAt;
        if (text.isEmpty()) {
            // An empty text for a missing or already deleted row needs no write.
            if (live)
                writer.softDeleteRow(connection, database.translations(), existing->id);
            continue;
        }
        // A deleted row with the same text must not stop here, or it would stay deleted.
        if (live && existing->value == text)
            continue;
        TranslationsCompanion row;
        // Clears the deletion mark. For example, " Tea " over a deleted "en" row is trimmed to
        // "Tea"; found is true and live false, so the upsert goes to the existing id and the row
        // is live again.
        row.deletedAt = std::nullopt;
        row.entityType = entityType;
        row.entityId = entityId;
        row.field = nameField;
        row.locale = it.key();
        row.value = text;
        writer.recordUpsert(connection, database.translations(), row,
                            found ? std::optional<QString>(existing->id) : std::nullopt);
    }
}

QString defaultLanguageCode(const QList<Language>& languages)
{
    for (const Language& language : languages) {
        if (language.isDefault)
            return language.code;
    }
    return fallbackLanguage;
}

QString canonicalLanguageCode(const QString& code)
{
    // Cuts at the first "-" or "_" and lowers the case: "iw_IL" gives "iw", which the table turns
    // into "he".
    QString language = code.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    static const QHash<QString, QString> renamed{
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    // A code not in the table is its own default value and comes back unchanged.
    return renamed.value(language, language);
}
