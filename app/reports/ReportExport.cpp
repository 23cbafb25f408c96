/*
 * Runs a sales export from summary to finished file. writeSalesReport builds the tables, picks the
 * writer by format and logs a failure; exportSalesReport runs it on a pool thread and hands the
 * result back to the awaiting coroutine.
 */
#include "reports/ReportExport.h"

#include "core/logging/FileLogger.h"
#include "reports/ExportTables.h"
#include "reports/ReportFiles.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

QString salesReportTitle(AppLanguage language)
{
    return language == AppLanguage::tr ? QStringLiteral("Satış Raporu") : QStringLiteral("Sales Report");
}

Result<QString> writeSalesReport(const ReportExportRequest& request)
{
    const QList<ExportTable> tables = buildExportTables(request.summary, request.lookup, request.language);
    // Only the PDF takes the title and the language; the Excel writer gets the tables, whose texts
    // are already translated.
    Result<QString> written = request.format == ReportFormat::pdf
                                  ? writeReportPdf(request.folder, request.language, request.range, tables,
                                                   salesReportTitle(request.language))
                                  : writeReportXlsx(request.folder, request.range, tables);
    if (!written)
        logError(QStringLiteral("Rapor dışa aktarılamadı"), written.error().turkish);
    return written;
}

QCoro::Task<Result<QString>> exportSalesReport(ReportExportRequest request)
{
    // QFuture wants a default-constructible value.
    struct Outcome
    {
        QString path;
        std::optional<UserError> error;
    };
    // The request is moved into the task, so the worker has its own data and the logging happens
    // on that thread too.
    QFuture<Outcome> writing = QtConcurrent::run([request = std::move(request)] {
        Result<QString> written = writeSalesReport(request);
        return written ? Outcome{written.value(), std::nullopt} : Outcome{QString(), written.error()};
    });
    const Outcome outcome = co_await std::move(writing);
    if (outcome.error)
        co_return Result<QString>(*outcome.error);
    co_return Result<QString>(outcome.path);
}
