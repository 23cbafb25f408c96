#pragma once

// The files the sales report is exported to: "rapor_<stamp>.pdf" or ".xlsx" in the reports
// folder (Brevano/Raporlar under the user's documents folder). Each file is written beside its
// target under a temporary name and renamed over it once complete, so a failed export leaves
// neither a partial file nor a damaged earlier one.
#include "core/enums/AppLanguage.h"
#include "core/errors/Result.h"
#include "reports/ExportTables.h"
#include "reports/SummaryRange.h"

#include <QList>
#include <QString>

// <documents>/Brevano/Raporlar; not created here.
[[nodiscard]] QString defaultReportsFolder();
// `folder`/rapor_<stamp>.<extension>
[[nodiscard]] QString reportFilePath(const QString& folder,
                                     const SummaryRange& range,
                                     const QString& extension);
// Creates the folder with its parents; refuses ("EXPORT_FOLDER") one that can't be made or written.
[[nodiscard]] Result<void> prepareReportsFolder(const QString& folder);

// A4 portrait, 32 pt margins, Inter: on every page the title and the range over the body and
// "n / N" at the foot; each table with rows under its title, its header row repeated on every
// page it continues on. Returns the file's path.
[[nodiscard]] Result<QString> writeReportPdf(const QString& folder,
                                             AppLanguage language,
                                             const SummaryRange& range,
                                             const QList<ExportTable>& tables,
                                             const QString& title);

// One sheet per table (its title, characters Excel forbids in a sheet name replaced by "-", cut to
// 31 characters), the header row then the rows: money as numbers of major units, integers as
// numbers, texts as texts; first column 28 wide. Returns the file's path.
[[nodiscard]] Result<QString> writeReportXlsx(const QString& folder,
                                              const SummaryRange& range,
                                              const QList<ExportTable>& tables);

// The sheet name a table title becomes.
[[nodiscard]] QString sheetNameOf(const QString& title);
