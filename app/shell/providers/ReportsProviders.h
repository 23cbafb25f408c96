#pragma once

// The report services of one application scope.
#include "reports/ZReportPrinter.h"
#include "shell/Provider.h"

// The Z report of a closed day sent to the branch's bill printer.
extern const Provider<ZReportPrinter> zReportPrinterProvider;
