/*
 * Loads the data behind two kinds of print job and passes it to the builders of the printouts.
 * addManagementPrintSources registers one lambda per job kind; when the renderer calls it with a
 * document id, the lambda starts the matching coroutine, which reads the database and gives back a
 * printout, or none when there is nothing to print. The coroutines keep references to the database
 * and, for statements, to the renderer across their waits.
 */
#include "payments/ManagementPrintSources.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/WorkPeriodsTable.h"
#include "payments/CustomerAccount.h"
#include "payments/ManagementDocuments.h"
#include "printing/PrintDocumentRenderer.h"
#include "printing/PrintJobCodes.h"
#include "reports/ZReport.h"

#include <functional>

namespace {

// Id, branch and context come by value because the coroutine goes on after its caller's expression
// has ended; reference parameters would then dangle.
QCoro::Task<std::optional<Printout>> accountStatement(AppDatabase& database,
                                                      PrintDocumentRenderer& renderer,
                                                      std::shared_ptr<const Clock> clock,
                                                      QString customerId,
                                                      std::optional<Branch> branch,
                                                      PrintContext context)
{
    const AppDatabase* db = &database;
    // Named, not a temporary of the co_await expression: GCC 12 destroys such a temporary twice.
    std::function<std::optional<CustomerAccount>(Connection&)> read =
        [db, customerId](Connection& connection) { return loadCustomerAccount(connection, *db, customerId); };
    const std::optional<CustomerAccount> account = co_await database.run(std::move(read));
    if (!account)
        co_return std::nullopt;
    const QList<PaymentMethod> methods = co_await renderer.paymentMethods();
    // The clock is read after both waits, so the printed time is that of building the document,
    // not of the request.
    co_return buildAccountStatementPrintout(*account, methods, branch, context, clock->nowMs());
}

QCoro::Task<std::optional<Printout>> zReport(AppDatabase& database,
                                             QString workPeriodId,
                                             std::optional<Branch> branch,
                                             PrintContext context)
{
    SqlParams params{SqlValue(workPeriodId)};
    auto reading = database.selectOne(database.workPeriods(), QStringLiteral("WHERE id = ?"), params);
    const std::optional<WorkPeriod> period = co_await std::move(reading);
    if (!period)
        co_return std::nullopt;
    // A second way to end with none: the period exists but holds no report yet.
    const std::optional<ZReport> report = zReportOf(*period);
    if (!report)
        co_return std::nullopt;
    co_return buildZReportPrintout(*report, branch, context);
}

} // namespace

void addManagementPrintSources(PrintDocumentRenderer& renderer,
                               AppDatabase& database,
                               std::shared_ptr<const Clock> clock)
{
    // The lambda is no coroutine itself: it hands its captures on as arguments, so a running print
    // does not depend on the closure. The captured shared pointer keeps the clock alive.
    renderer.setDocumentSource(PrintJobKind::accountStatement,
                               [&database, &renderer, clock](QString customerId, std::optional<Branch> branch,
                                                             PrintContext context) {
                                   return accountStatement(database, renderer, clock, std::move(customerId),
                                                           std::move(branch), std::move(context));
                               });
    renderer.setDocumentSource(
        PrintJobKind::zReport,
        [&database](QString workPeriodId, std::optional<Branch> branch, PrintContext context) {
            return zReport(database, std::move(workPeriodId), std::move(branch), std::move(context));
        });
}
