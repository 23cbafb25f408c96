// The Excel form of the report files (ReportFiles.h).
#include "core/libraries/LazyLibrary.h"
#include "reports/ReportFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>
#include <xlsxwriter.h>

namespace {

// libxlsxwriter is loaded at the first Excel export rather than with the program: every start
// would pay for loading it, and few ever export. The calls keep its own declared types.
struct XlsxCalls
{
    // Taking the types with decltype needs only the header's declarations and creates no link-time
    // dependency on the library. The pointers are usable only after loadedXlsx() has filled them.
    decltype(&workbook_new) workbookNew = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_close) workbookClose = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&lxw_strerror) errorText = nullptr;
};

// The library version in the name comes from the header compiled against, so the loaded library
// matches the declared types.
const char* const xlsxLibraryName = "libxlsxwriter.so." LXW_SOVERSION;

// Loaded once; none when the library or one of its calls is missing.
const std::optional<XlsxCalls>& loadedXlsx()
{
    // The static runs this lambda at the first call only, and concurrent first callers wait for
    // it. A failure is kept as well: the library is not tried again until the program restarts.
    static const std::optional<XlsxCalls> calls = []() -> std::optional<XlsxCalls> {
        void* library = LazyLibrary::open(xlsxLibraryName);
        if (!library)
            return std::nullopt;
        XlsxCalls c;
        // Resolving stops at the first missing name, and a partly filled table is never handed
        // out, so callers check the optional once and no single pointer.
        const bool all = LazyLibrary::resolve(library, "workbook_new", c.workbookNew) &&
                         LazyLibrary::resolve(library, "workbook_add_worksheet", c.addWorksheet) &&
                         LazyLibrary::resolve(library, "workbook_close", c.workbookClose) &&
                         LazyLibrary::resolve(library, "worksheet_write_string", c.writeString) &&
                         LazyLibrary::resolve(library, "worksheet_write_number", c.writeNumber) &&
                         LazyLibrary::resolve(library, "worksheet_set_column", c.setColumn) &&
                         LazyLibrary::resolve(library, "lxw_strerror", c.errorText);
        return all ? std::optional<XlsxCalls>(c) : std::nullopt;
    }();
    return calls;
}

// A worksheet and the row where its next table starts. Tables whose titles give the same sheet
// name share one entry and are stacked.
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
    // Checked before the folder is prepared, so a missing library ends the export before anything
    // is created on disk.
    const std::optional<XlsxCalls>& loaded = loadedXlsx();
    if (!loaded) {
        const QString library = QString::fromLatin1(xlsxLibraryName);
        return UserError{
            QStringLiteral("EXPORT_WRITE"),
            QStringLiteral("Excel kitaplığı yüklenemedi (%1); Excel dosyası yazılamıyor").arg(library),
            QStringLiteral("The Excel library (%1) could not be loaded; no Excel file can be written")
                .arg(library)};
    }
    const XlsxCalls& xlsx = *loaded;
    if (Result<void> ready = prepareReportsFolder(folder); !ready)
        return ready.error();
    const QString path = reportFilePath(folder, range, QStringLiteral("xlsx"));
    // The workbook goes to a file of its own beside the target, renamed over it when complete.
    QTemporaryFile part(path + QStringLiteral(".XXXXXX.part"));
    // Removal is done by hand: each error return below deletes the file, and after the rename the
    // temporary name no longer belongs to this object.
    part.setAutoRemove(false);
    if (!part.open())
        return writeFailure(path, part.errorString());
    // The unique name exists only after open(). The file is closed again because libxlsxwriter
    // opens the path itself.
    const QString partPath = part.fileName();
    part.close();
    const QByteArray partName = QFile::encodeName(partPath);

    lxw_workbook* workbook = xlsx.workbookNew(partName.constData());
    if (!workbook) {
        QFile::remove(partPath);
        return writeFailure(path, QStringLiteral("workbook"));
    }
    QHash<QString, Sheet> sheets;
    for (const ExportTable& table : tables) {
        const QString name = sheetNameOf(table.title);
        // Excel treats sheet names that differ only in case as the same name, so the key is
        // lower-cased: "Sales" and "sales" share a sheet, which shows the spelling that came
        // first.
        Sheet& sheet = sheets[name.toLower()];
        if (!sheet.worksheet) {
            sheet.worksheet = xlsx.addWorksheet(workbook, name.toUtf8().constData());
            if (!sheet.worksheet) {
                // Closing also frees the workbook, so it is needed even though the file is deleted
                // next.
                xlsx.workbookClose(workbook);
                QFile::remove(partPath);
                return writeFailure(path, QStringLiteral("sheet ") + name);
            }
        }
        for (qsizetype column = 0; column < table.headers.size(); ++column)
            xlsx.writeString(sheet.worksheet, sheet.nextRow, lxw_col_t(column),
                             table.headers[column].toUtf8().constData(), nullptr);
        // Header and rows advance the same counter: a first table of 3 rows fills rows 0 to 3, and
        // the next table on that sheet puts its header in row 4.
        ++sheet.nextRow;
        for (const QList<ExportCell>& row : table.rows) {
            for (qsizetype column = 0; column < row.size(); ++column) {
                const ExportCell& cell = row[column];
                switch (cell.kind) {
                case ExportCell::Kind::text:
                    xlsx.writeString(sheet.worksheet, sheet.nextRow, lxw_col_t(column),
                                     cell.text.toUtf8().constData(), nullptr);
                    break;
                case ExportCell::Kind::money:
                    // Minor units become major ones, so 12345 is written as 123.45, a number that
                    // formulas can sum.
                    xlsx.writeNumber(sheet.worksheet, sheet.nextRow, lxw_col_t(column),
                                     double(cell.number) / 100.0, nullptr);
                    break;
                case ExportCell::Kind::integer:
                    // Cells hold doubles, which are exact for integers up to 2^53.
                    xlsx.writeNumber(sheet.worksheet, sheet.nextRow, lxw_col_t(column), double(cell.number),
                                     nullptr);
                    break;
                }
            }
            ++sheet.nextRow;
        }
        xlsx.setColumn(sheet.worksheet, 0, 0, 28, nullptr);
    }
    // The library assembles the file only here, so a full disk, for example, shows up in this
    // result. The workbook is freed on failure too and must not be used afterwards.
    const lxw_error closed = xlsx.workbookClose(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partPath);
        return writeFailure(path, QString::fromUtf8(xlsx.errorText(closed)));
    }
    // rename() replaces an earlier export of the same range in one step.
    if (std::rename(partName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partPath);
        return writeFailure(path, QStringLiteral("rename"));
    }
    return path;
}
