#pragma once

// The export command's work once the summary and names are read: the nine tables written as a
// PDF or an Excel file into the reports folder, off the UI thread. A failure is logged (with the
// place it failed) and returned to be shown.
#include "core/enums/AppLanguage.h"
#include "core/errors/Result.h"
#include "reports/NameLookup.h"
#include "reports/SalesSummary.h"
#include "reports/SummaryRange.h"

#include <QCoroTask>
#include <QString>

enum class ReportFormat
{
    pdf,
    xlsx
};

struct ReportExportRequest
{
    SalesSummary summary;
    NameLookup lookup;
    AppLanguage language = AppLanguage::tr;
    SummaryRange range;
    ReportFormat format = ReportFormat::pdf;
    QString folder;
};

// "Sales Report" / "Satış Raporu".
[[nodiscard]] QString salesReportTitle(AppLanguage language);

// The full path of the written file.
[[nodiscard]] QCoro::Task<Result<QString>> exportSalesReport(ReportExportRequest request);
// The same, on the calling thread.
[[nodiscard]] Result<QString> writeSalesReport(const ReportExportRequest& request);
