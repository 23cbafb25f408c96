#include "printing/PrintDocumentRenderer.h"

#include "PrintedLines.h"
#include "PrintingDbFixture.h"
#include "QStringPrinter.h"
#include "core/errors/StateError.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintingServices.h"

class PrintDocumentRendererTest : public PrintingDbFixture
{
protected:
    void SetUp() override
    {
        PrintingDbFixture::SetUp();
        m_services = std::make_unique<PrintingServices>(*m_database, *m_writer, m_clock);
        m_printer = addPrinter(QStringLiteral("Kasa"));
    }

    RenderOutcome render(const QString& kind,
                         QByteArray payload = "{}",
                         std::optional<QString> printerId = std::nullopt,
                         std::optional<QString> routeId = std::nullopt)
    {
        const QString id =
            awaitTask(m_repository->enqueuePrintJob(kind, printerId, std::nullopt, routeId, payload));
        return awaitTask(m_services->renderer().renderJob(*awaitTask(m_repository->jobById(id))));
    }
    static const RenderedJob& rendered(const RenderOutcome& outcome)
    {
        EXPECT_TRUE(std::holds_alternative<RenderedJob>(outcome));
        static const RenderedJob none;
        const auto* job = std::get_if<RenderedJob>(&outcome);
        return job ? *job : none;
    }
    static bool skipped(const RenderOutcome& outcome) { return std::holds_alternative<SkippedJob>(outcome); }
    static QString text(const RenderOutcome& outcome)
    {
        return printedLines(rendered(outcome).printout).join('\n');
    }
    void addLanguage(const QString& code, bool isDefault)
    {
        upsert(m_database->languages(), {{QStringLiteral("code"), code},
                                         {QStringLiteral("name"), code},
                                         {QStringLiteral("is_default"), isDefault}});
    }

    std::unique_ptr<PrintingServices> m_services;
    QString m_printer;
};

TEST_F(PrintDocumentRendererTest, BillPrinterDocumentsGoToTheBillPrinterSetting)
{
    EXPECT_TRUE(skipped(render(PrintJobKind::zReport, R"({"workPeriodId":"w"})")));
    setSetting(QStringLiteral("print.receipt_printer_id"), m_printer);
    upsert(m_database->workPeriods(),
           {{QStringLiteral("opened_at"), 0},
            {QStringLiteral("opened_by"), QStringLiteral("u")},
            {QStringLiteral("totals_json"), QStringLiteral(R"({"zNo":3})")}},
           QStringLiteral("w"));
    const RenderOutcome report = render(PrintJobKind::zReport, R"({"workPeriodId":"w"})");
    EXPECT_EQ(rendered(report).printer.id, m_printer);
    EXPECT_EQ(rendered(report).copies, 1);
    EXPECT_TRUE(text(report).contains("Z RAPORU #3"));
    // A period never closed, or no period id: nothing to print.
    upsert(m_database->workPeriods(),
           {{QStringLiteral("opened_at"), 0}, {QStringLiteral("opened_by"), QStringLiteral("u")}},
           QStringLiteral("open"));
    EXPECT_TRUE(skipped(render(PrintJobKind::zReport, R"({"workPeriodId":"open"})")));
    EXPECT_TRUE(skipped(render(PrintJobKind::zReport)));
    // Kitchen and test jobs never fall back to the bill printer.
    EXPECT_TRUE(skipped(render(PrintJobKind::kitchen, R"({"items":[]})")));
    EXPECT_TRUE(skipped(render(PrintJobKind::test)));
    setSetting(QStringLiteral("print.receipt_printer_id"), QString());
    EXPECT_TRUE(skipped(render(PrintJobKind::salesSummary)));
}

TEST_F(PrintDocumentRendererTest, KitchenJobsFollowTheirRouteAndItsCopies)
{
    const QString route = addRoute(QStringLiteral("Bar"), m_printer, 3);
    const RenderOutcome viaRoute =
        render(PrintJobKind::kitchen, R"({"event":"ORDER_UPDATED","items":[]})", std::nullopt, route);
    EXPECT_EQ(rendered(viaRoute).copies, 3);
    EXPECT_TRUE(text(viaRoute).contains("BAR - SİPARİŞ"));
    softDelete(m_database->printRoutes(), route);
    EXPECT_TRUE(skipped(render(PrintJobKind::kitchen, R"({"items":[]})", std::nullopt, route)));
    const RenderOutcome named = render(PrintJobKind::kitchen, R"({"items":[]})", m_printer, route);
    EXPECT_EQ(rendered(named).copies, 1);
    EXPECT_TRUE(text(named).contains("MUTFAK"));
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, m_printer);
    EXPECT_TRUE(skipped(render(PrintJobKind::test, "{}", m_printer)));
}

TEST_F(PrintDocumentRendererTest, TheDocumentLanguageAndTranslatedNamesFollowTheJobPrinterAndBranch)
{
    EXPECT_TRUE(text(render(PrintJobKind::test, R"({"locale":"de"})", m_printer)).contains("TEST SAYFASI"));
    EXPECT_TRUE(text(render(PrintJobKind::test, R"({"locale":"en"})", m_printer)).contains("TEST PAGE"));
    upsert(m_database->branches(), {{QStringLiteral("name"), QStringLiteral("Şube")},
                                    {QStringLiteral("default_language"), QStringLiteral("en")}});
    EXPECT_TRUE(text(render(PrintJobKind::test, "{}", m_printer)).contains("TEST PAGE"));
    const QString turkishPrinter = addPrinter(QStringLiteral("TR"), QStringLiteral("TCP"),
                                              QStringLiteral("h"), 80, QStringLiteral("tr"));
    EXPECT_TRUE(text(render(PrintJobKind::test, "{}", turkishPrinter)).contains("TEST SAYFASI"));

    // English is the branch's default language: English tickets print the stored names, Turkish
    // ones the Turkish translations.
    addLanguage(QStringLiteral("en"), true);
    upsert(m_database->translations(), {{QStringLiteral("entity_type"), QStringLiteral("product")},
                                        {QStringLiteral("entity_id"), QStringLiteral("p1")},
                                        {QStringLiteral("locale"), QStringLiteral("tr")},
                                        {QStringLiteral("value"), QStringLiteral("Mercimek")}});
    const QByteArray kitchen = R"({"items":[{"productId":"p1","name":"Lentil soup","quantity":1000}]})";
    const QString english = text(render(PrintJobKind::kitchen, kitchen, m_printer));
    EXPECT_TRUE(english.contains("Lentil soup"));
    EXPECT_TRUE(english.contains("KITCHEN"));
    const QString turkish = text(render(PrintJobKind::kitchen, kitchen, turkishPrinter));
    EXPECT_TRUE(turkish.contains("Mercimek"));
    EXPECT_FALSE(turkish.contains("Lentil"));
}

TEST_F(PrintDocumentRendererTest, BillsComeFromTheTicketServicesDataAndStatementsFromTheAccount)
{
    const RenderOutcome unwired = [&] {
        try {
            render(PrintJobKind::bill, R"({"ticketId":"t1"})", m_printer);
        } catch (const StateError&) {
            return RenderOutcome(SkippedJob{QStringLiteral("error")});
        }
        return RenderOutcome(SkippedJob{});
    }();
    EXPECT_EQ(std::get<SkippedJob>(unwired).unavailablePrinter, QStringLiteral("error"));

    m_services->renderer().setTicketLoader(
        [](QString ticketId) -> QCoro::Task<std::optional<TicketPrintData>> {
            if (ticketId != QLatin1String("t1"))
                co_return std::nullopt;
            TicketPrintData data;
            data.ticket.ticketNo = QStringLiteral("A-5");
            data.subtotal = Money(4550);
            co_return data;
        });
    const RenderOutcome bill = render(PrintJobKind::bill, R"({"ticketId":"t1"})", m_printer);
    EXPECT_TRUE(text(bill).contains("ADİSYON"));
    EXPECT_TRUE(text(bill).contains("TL45,50"));
    EXPECT_FALSE(rendered(bill).printout.openDrawer);
    EXPECT_TRUE(skipped(render(PrintJobKind::receipt, R"({"ticketId":"gone"})", m_printer)));
    EXPECT_TRUE(skipped(render(PrintJobKind::bill, "{}", m_printer)));

    const QString customer =
        upsert(m_database->customers(), {{QStringLiteral("name"), QStringLiteral("Demir")}});
    const QString ticket =
        upsert(m_database->tickets(), {{QStringLiteral("ticket_no"), QStringLiteral("B-1")},
                                       {QStringLiteral("type"), QStringLiteral("DINE_IN")},
                                       {QStringLiteral("status"), QStringLiteral("CLOSED")},
                                       {QStringLiteral("opened_at"), 0}});
    upsert(m_database->accountTransactions(), {{QStringLiteral("customer_id"), customer},
                                               {QStringLiteral("type"), QStringLiteral("DEBIT")},
                                               {QStringLiteral("amount"), 12000},
                                               {QStringLiteral("ticket_id"), ticket},
                                               {QStringLiteral("user_id"), QStringLiteral("u")}});
    const QString statement =
        text(render(PrintJobKind::accountStatement,
                    QStringLiteral(R"({"customerId":"%1"})").arg(customer).toUtf8(), m_printer));
    EXPECT_TRUE(statement.contains("CARİ EKSTRE"));
    EXPECT_TRUE(statement.contains("B-1"));
    EXPECT_TRUE(statement.contains("TL120,00 B"));
    EXPECT_TRUE(skipped(render(PrintJobKind::accountStatement, R"({"customerId":"nobody"})", m_printer)));
}

TEST_F(PrintDocumentRendererTest, ADesignSavedAfterAPrintIsUsedByTheNextPrint)
{
    const QByteArray kitchen = R"({"items":[]})";
    EXPECT_FALSE(text(render(PrintJobKind::kitchen, kitchen, m_printer)).contains("SICAK SERVIS"));
    ReceiptTemplateSettings settings = defaultTemplateSettings(PrintJobKind::kitchen);
    settings.headerLines = {QStringLiteral("SICAK SERVIS")};
    awaitTask(m_services->templates().saveTemplate(PrintJobKind::kitchen, settings));
    EXPECT_TRUE(text(render(PrintJobKind::kitchen, kitchen, m_printer)).contains("SICAK SERVIS"));
    // A printer switched off after it printed is seen at once too.
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, m_printer);
    EXPECT_TRUE(skipped(render(PrintJobKind::kitchen, kitchen, m_printer)));
}
