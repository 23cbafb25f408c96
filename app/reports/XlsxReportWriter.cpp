// The Excel form of the report files (ReportFiles.h).
#include "reports/ReportFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>

#include <cstdio>
#include <xlsxwriter.h>

namespace {

struct Sheet
{
    lxw_worksheet* worksheet = nullptr;
    lxw_row_t nextRow = 0;
};

UserError writeFailure(const QString& path, const QString& reason)
{
    return UserError{QStringLiteral("EXPORT_WRITE"),
                     QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, reason),
                     QStringLiteral("The file cannot be written: %1 (%2)").arg(path, reason)};
}

} // namespace

Result<QString> writeReportXlsx(const QString& folder,
                                const SummaryRange& range,
                                const QList<ExportTable>& tables)
{
    if (Result<void> ready = prepareReportsFolder(folder); !ready)
        return ready.error();
    const QString path = reportFilePath(folder, range, QStringLiteral("xlsx"));
    // The workbook goes to a file of its own beside the target, renamed over it when complete.
    QTemporaryFile part(path + QStringLiteral(".XXXXXX.part"));
    part.setAutoRemove(false);
    if (!part.open())
        return writeFailure(path, part.errorString());
    const QString partPath = part.fileName();
    part.close();
    const QByteArray partName = QFile::encodeName(partPath);

    lxw_workbook* workbook = workbook_new(partName.constData());
    if (!workbook) {
        QFile::remove(partPath);
        return writeFailure(path, QStringLiteral("workbook"));
    }
    QHash<QString, Sheet> sheets;
    for (const ExportTable& table : tables) {
        const QString name = sheetNameOf(table.title);
        Sheet& sheet = sheets[name.toLower()];
        if (!sheet.worksheet) {
            sheet.worksheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
            if (!sheet.worksheet) {
                workbook_close(workbook);
                QFile::remove(partPath);
                return writeFailure(path, QStringLiteral("sheet ") + name);
            }
        }
        for (qsizetype column = 0; column < table.headers.size(); ++column)
            worksheet_write_string(sheet.worksheet, sheet.nextRow, lxw_col_t(column),
                                   table.headers[column].toUtf8().constData(), nullptr);
        ++sheet.nextRow;
        for (const QList<ExportCell>& row : table.rows) {
            for (qsizetype column = 0; column < row.size(); ++column) {
                const ExportCell& cell = row[column];
                switch (cell.kind) {
                case ExportCell::Kind::text:
                    worksheet_write_string(sheet.worksheet, sheet.nextRow, lxw_col_t(column),
                                           cell.text.toUtf8().constData(), nullptr);
                    break;
                case ExportCell::Kind::money:
                    worksheet_write_number(sheet.worksheet, sheet.nextRow, lxw_col_t(column),
                                           double(cell.number) / 100.0, nullptr);
                    break;
                case ExportCell::Kind::integer:
                    worksheet_write_number(sheet.worksheet, sheet.nextRow, lxw_col_t(column),
                                           double(cell.number), nullptr);
                    break;
                }
            }
            ++sheet.nextRow;
        }
        worksheet_set_column(sheet.worksheet, 0, 0, 28, nullptr);
    }
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partPath);
        return writeFailure(path, QString::fromUtf8(lxw_strerror(closed)));
    }
    // rename() replaces an earlier export of the same range in one step.
    if (std::rename(partName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partPath);
        return writeFailure(path, QStringLiteral("rename"));
    }
    return path;
}
