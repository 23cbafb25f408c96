// Account statements and Z reports printed through the print queue's renderer, from the rows the
// customer accounts and the day close store.
#include "payments/ManagementPrintSources.h"

#include "printing/PrintJobCodes.h"
#include "printing/PrintRendererFixture.h"
#include "printing/QStringPrinter.h"

// Registers the management sources with the fixture's renderer before each test. The base set-up
// has to run first, because the registration dereferences the inherited services and database.
class ManagementPrintSourcesTest : public PrintRendererFixture
{
protected:
    void SetUp() override
    {
        PrintRendererFixture::SetUp();
        addManagementPrintSources(m_services->renderer(), *m_database, m_clock);
    }
};

TEST_F(ManagementPrintSourcesTest, AZReportPrintsTheFiguresFrozenAtTheClose)
{
    // The report number exists only inside totals_json, so finding #3 in the output shows that the
    // stored totals were read. The last argument is the row id that the job payload refers to.
    upsert(m_database->workPeriods(),
           {{QStringLiteral("opened_at"), 0},
            {QStringLiteral("opened_by"), QStringLiteral("u")},
            {QStringLiteral("totals_json"), QStringLiteral(R"({"zNo":3})")}},
           QStringLiteral("w"));
    const RenderOutcome report = render(PrintJobKind::zReport, R"({"workPeriodId":"w"})", m_printer);
    EXPECT_TRUE(text(report).contains("Z RAPORU #3"));
    // A period never closed, or no such period: nothing to print.
    upsert(m_database->workPeriods(),
           {{QStringLiteral("opened_at"), 0}, {QStringLiteral("opened_by"), QStringLiteral("u")}},
           QStringLiteral("open"));
    // This row has no totals_json, and the next id matches no row; both must end as a skipped job.
    EXPECT_TRUE(skipped(render(PrintJobKind::zReport, R"({"workPeriodId":"open"})", m_printer)));
    EXPECT_TRUE(skipped(render(PrintJobKind::zReport, R"({"workPeriodId":"none"})", m_printer)));
}

TEST_F(ManagementPrintSourcesTest, AnAccountStatementPrintsTheCustomersLedger)
{
    const QString customer =
        upsert(m_database->customers(), {{QStringLiteral("name"), QStringLiteral("Demir")}});
    const QString ticket =
        upsert(m_database->tickets(), {{QStringLiteral("ticket_no"), QStringLiteral("B-1")},
                                       {QStringLiteral("type"), QStringLiteral("DINE_IN")},
                                       {QStringLiteral("status"), QStringLiteral("CLOSED")},
                                       {QStringLiteral("opened_at"), 0}});
    // The debit holds only the ticket's id, so "B-1" can appear in the statement only if the
    // source looks up the ticket number.
    upsert(m_database->accountTransactions(), {{QStringLiteral("customer_id"), customer},
                                               {QStringLiteral("type"), QStringLiteral("DEBIT")},
                                               {QStringLiteral("amount"), 12000},
                                               {QStringLiteral("ticket_id"), ticket},
                                               {QStringLiteral("user_id"), QStringLiteral("u")}});
    // The customer's id is whatever upsert returned, so it is spliced into the payload.
    const QString statement =
        text(render(PrintJobKind::accountStatement,
                    QStringLiteral(R"({"customerId":"%1"})").arg(customer).toUtf8(), m_printer));
    EXPECT_TRUE(statement.contains("CARİ EKSTRE"));
    EXPECT_TRUE(statement.contains("B-1"));
    // A single debit of 12000 makes the whole balance, printed as TL120,00 with the debit mark B.
    EXPECT_TRUE(statement.contains("TL120,00 B"));
    // An unknown customer is skipped and does not print an empty statement.
    EXPECT_TRUE(skipped(render(PrintJobKind::accountStatement, R"({"customerId":"nobody"})", m_printer)));
}
