#pragma once

// The report services of one application scope.
#include "shell/Provider.h"

#include <QString>

class ZReportPrinter;

// The Z report of a closed day sent to the branch's bill printer.
extern const Provider<ZReportPrinter> zReportPrinterProvider;

// Where the sales report's exports go: Brevano/Raporlar under the user's documents folder (not
// created until an export writes there).
struct ReportsFolder
{
    QString path;
};
extern const Provider<ReportsFolder> reportsFolderProvider;
