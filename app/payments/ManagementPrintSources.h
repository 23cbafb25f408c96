#pragma once

// Wires the two management documents into the print renderer: an "ACCOUNT_STATEMENT" job prints
// the live customer's account as the customer accounts load it, a "Z_REPORT" job the stored Z
// report of its work period (deleted or not). An unknown customer or an open period prints
// nothing; a stored Z report of the wrong shape throws FormatError.
#include "core/time/Clock.h"

#include <memory>

class AppDatabase;
class PrintDocumentRenderer;

// The renderer and the database must outlive the renderer's use of the sources.
void addManagementPrintSources(PrintDocumentRenderer& renderer,
                               AppDatabase& database,
                               std::shared_ptr<const Clock> clock);
