#pragma once

// The receipt templates of the branch: the replicated `print_templates` rows, one per document
// kind. Of several live rows of a kind the one updated last is the template, and the one a save
// rewrites; soft-deleted rows are never used. No cache: every load reads the table again, so a
// design saved on any device prints at once on the main register.
#include "data/tables/PrintTemplatesTable.h"
#include "printing/ReceiptTemplateSettings.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class AppDatabase;
class Connection;
class SyncWriteContext;

class PrintTemplateStore
{
public:
    PrintTemplateStore(AppDatabase& database, SyncWriteContext& writer);

    // The template row of a kind (exact kind, live, newest `updated_at` first), on the worker.
    [[nodiscard]] static std::optional<PrintTemplate> selectTemplate(Connection& connection,
                                                                     const AppDatabase& database,
                                                                     const QString& kind);
    QCoro::Task<std::optional<PrintTemplate>> selectTemplate(QString kind);

    // The kind's stored template, or its built-in defaults when there is none or its body
    // cannot be read; never fails on the stored text.
    QCoro::Task<ReceiptTemplateSettings> loadTemplateSettings(QString kind);
    // Writes kind and body under the id of the kind's template row (a new row when it has none),
    // in one transaction; returns the row id.
    QCoro::Task<QString> saveTemplate(QString kind, ReceiptTemplateSettings settings);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
};

// No row: the kind's defaults; otherwise the body read over them. A body that is not JSON or not
// an object also gives the defaults (and a warning in the log).
[[nodiscard]] ReceiptTemplateSettings decodeTemplateBody(const QString& kind,
                                                         const std::optional<PrintTemplate>& row);
