#pragma once

// What rendering one job gives the worker: the printer, the printout and the number of copies,
// or the reason to skip the job.
#include "data/tables/PrintJobsTable.h"
#include "data/tables/PrintersTable.h"
#include "printing/Printout.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <variant>

struct RenderedJob
{
    Printer printer;
    Printout printout;
    int copies = 1;
};

// No usable printer or no document data. `unavailablePrinter` is set when the job found no
// printer to print on: the inactive printer's name, the name of its route when that has no
// printer, or "—" (a printer or route that is gone, lines of no route, no bill printer).
struct SkippedJob
{
    std::optional<QString> unavailablePrinter;
};

using RenderOutcome = std::variant<RenderedJob, SkippedJob>;

// Turns one stored job into its outcome; throws when the job cannot be rendered (the worker
// then fails it with the error's text).
class PrintJobRenderer
{
public:
    virtual ~PrintJobRenderer() = default;
    virtual QCoro::Task<RenderOutcome> renderJob(PrintJob job) = 0;
};
