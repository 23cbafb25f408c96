#pragma once

// The tables of the sales report's sections as texts: money formatted, quantities as numbers,
// shares as "%12.5", names looked up ("—" when unknown), with total rows where they help.
#include "core/enums/AppLanguage.h"
#include "core/money/MoneyFormatter.h"
#include "reports/NameLookup.h"
#include "reports/SalesSummary.h"

#include <QList>
#include <QSet>
#include <QStringList>

enum class SalesReportSection
{
    channels,
    platforms,
    payments,
    products,
    categories,
    adjustments,
    waiters,
    finance, // the income and expense summary, not a table
};

struct ReportTableData
{
    QStringList headers;
    QList<QStringList> rows;
    QSet<int> numericColumns; // aligned to the end
};

// "%" and the share with one decimal, or "—" when the total is 0.
[[nodiscard]] QString shareText(Money amount, Money total, const QLocale& locale);

[[nodiscard]] ReportTableData buildSalesReportTable(SalesReportSection section,
                                                    const SalesSummary& summary,
                                                    const NameLookup& lookup,
                                                    AppLanguage language,
                                                    const MoneyFormatter& money);
