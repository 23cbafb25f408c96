/*
 * Reads and writes the receipt design of one document kind as a JSON body in a replicated row.
 * Loading selects the kind's row and decodes it over the built-in defaults. Saving encodes the
 * settings and upserts the row that the same selection finds, so a load and a save agree on which
 * row counts. Database work is passed to the AppDatabase as lambdas, and writes go through the
 * SyncWriteContext.
 */
#include "printing/PrintTemplateStore.h"

#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/PrintTemplatesTable.h"
#include "sync/SyncWriteContext.h"

#include <QJsonDocument>
#include <QJsonParseError>

PrintTemplateStore::PrintTemplateStore(AppDatabase& database, SyncWriteContext& writer)
    : m_database(database)
    , m_writer(writer)
{
}

std::optional<PrintTemplate> PrintTemplateStore::selectTemplate(Connection& connection,
                                                                const AppDatabase& database,
                                                                const QString& kind)
{
    // The id breaks a tie between rows with equal updated_at, so repeated calls pick the same one.
    SqlParams params{SqlValue(kind)};
    return connection.selectOne(
        database.printTemplates(),
        QStringLiteral("WHERE kind = ? AND deleted_at IS NULL ORDER BY updated_at DESC, id DESC LIMIT 1"),
        params);
}

QCoro::Task<std::optional<PrintTemplate>> PrintTemplateStore::selectTemplate(QString kind)
{
    const AppDatabase* database = &m_database;
    auto body = [database, kind](Connection& connection) {
        return selectTemplate(connection, *database, kind);
    };
    co_return co_await m_database.run(std::move(body));
}

QCoro::Task<ReceiptTemplateSettings> PrintTemplateStore::loadTemplateSettings(QString kind)
{
    const std::optional<PrintTemplate> row = co_await selectTemplate(kind);
    co_return decodeTemplateBody(kind, row);
}

QCoro::Task<QString> PrintTemplateStore::saveTemplate(QString kind, ReceiptTemplateSettings settings)
{
    const AppDatabase* database = &m_database;
    SyncWriteContext* writer = &m_writer;
    const QString body = QString::fromUtf8(templateSettingsToJson(settings));
    auto write = [database, writer, kind, body](Connection& connection) {
        // The lookup shares the transaction with the upsert, so the id it finds still belongs to
        // the kind's row when the write happens.
        const std::optional<PrintTemplate> current = selectTemplate(connection, *database, kind);
        PrintTemplatesCompanion changes;
        changes.kind = kind;
        changes.body = body;
        return writer->recordUpsert(connection, database->printTemplates(), changes,
                                    current ? std::optional<QString>(current->id) : std::nullopt);
    };
    co_return co_await m_database.transaction(std::move(write));
}

ReceiptTemplateSettings decodeTemplateBody(const QString& kind, const std::optional<PrintTemplate>& row)
{
    const ReceiptTemplateSettings defaults = defaultTemplateSettings(kind);
    if (!row)
        return defaults;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(row->body.toUtf8(), &error);
    // An empty body ends here too, since empty text is not valid JSON; "[]" parses but is no
    // object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        logWarning(QStringLiteral("Fiş şablonu okunamadı, varsayılan kullanılıyor (") + kind +
                   QLatin1Char(')'));
        return defaults;
    }
    return templateSettingsFromJson(document.object(), defaults);
}
