/*
 * Exercises the choice of the bill printer against a real fixture database. A setting names the
 * printer, the printer's row says whether it is active, and a print job is stored only when both
 * allow it. The fixture is set up first because the services are built from its database, writer
 * and clock. The second test uses the same setup to check when a language has to be asked for.
 */
#include "printing/BillPrinterRequests.h"

#include "PrintingDbFixture.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintingServices.h"

class BillPrinterRequestsTest : public PrintingDbFixture
{
protected:
    void SetUp() override
    {
        PrintingDbFixture::SetUp();
        m_services = std::make_unique<PrintingServices>(*m_database, *m_writer, m_clock);
    }
    void addLanguage(const QString& code, const QString& name, bool isDefault)
    {
        upsert(m_database->languages(), {{QStringLiteral("code"), code},
                                         {QStringLiteral("name"), name},
                                         {QStringLiteral("is_default"), isDefault}});
    }
    Result<QString> print()
    {
        // An empty payload is enough, since these tests look at the chosen printer and the stored
        // rows, not at the report.
        return awaitTask(printOnBillPrinter(*m_services, PrintJobKind::zReport, "{}"));
    }

    std::unique_ptr<PrintingServices> m_services;
};

TEST_F(BillPrinterRequestsTest, NothingIsStoredWithoutAUsableBillPrinter)
{
    // No setting exists yet, which is a different error from a setting that points at an inactive
    // printer.
    EXPECT_EQ(print().error().code, QStringLiteral("NO_BILL_PRINTER"));
    const QString off = addPrinter(QStringLiteral("Kasa"));
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, off);
    setSetting(QStringLiteral("print.receipt_printer_id"), off);
    EXPECT_EQ(print().error().code, QStringLiteral("PRINTER_UNAVAILABLE"));
    EXPECT_EQ(count(QStringLiteral("print_jobs")), 0);

    // The automatic bill says nothing and stores nothing either.
    awaitTask(enqueueBillPrint(*m_services, QStringLiteral("t1")));
    EXPECT_EQ(count(QStringLiteral("print_jobs")), 0);

    // Passing the same id updates the existing row, so the setting still points at it and the same
    // request now succeeds.
    upsert(m_database->printers(), {{QStringLiteral("is_active"), true}}, off);
    const Result<QString> stored = print();
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(awaitTask(m_repository->jobById(*stored))->printerId, off);
}

TEST_F(BillPrinterRequestsTest, TheLanguageIsAskedOnlyForAPrinterWithoutOneAndTwoActiveLanguages)
{
    addLanguage(QStringLiteral("tr"), QStringLiteral("Türkçe"), true);
    const QString plain = addPrinter(QStringLiteral("Kasa"));
    const QString english = addPrinter(QStringLiteral("Bar"), QStringLiteral("TCP"),
                                       QStringLiteral("127.0.0.1"), 80, QStringLiteral("en"));
    setSetting(QStringLiteral("print.receipt_printer_id"), plain);
    EXPECT_TRUE(awaitTask(billPrinterChoice(*m_services)).languagesToAsk.isEmpty());

    addLanguage(QStringLiteral("en"), QStringLiteral("English"), false);
    const BillPrinterChoice asked = awaitTask(billPrinterChoice(*m_services));
    EXPECT_EQ(asked.printerId, plain);
    ASSERT_EQ(asked.languagesToAsk.size(), 2);
    // "tr" is both the default language and the first one added.
    EXPECT_EQ(asked.languagesToAsk.front().code, QStringLiteral("tr"));

    // Two languages are still active, but this printer has its own, so the list is empty again.
    setSetting(QStringLiteral("print.receipt_printer_id"), english);
    EXPECT_TRUE(awaitTask(billPrinterChoice(*m_services)).languagesToAsk.isEmpty());
}
