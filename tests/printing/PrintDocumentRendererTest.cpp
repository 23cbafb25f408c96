/*
 * Renders print jobs without sending them and checks which printer, language, names and copies
 * come out. A job's kind, payload, printer and route go in; the outcome is either a rendered
 * document with its printer or a skipped job. Bills and reports need a loader or source registered
 * on the renderer first, and asking for them without one throws. A missing printer or missing data
 * is not an exception but a skip. Several tests change the database between two renders to show
 * that the next one sees the change.
 */
#include "printing/PrintDocumentRenderer.h"

#include "PrintRendererFixture.h"
#include "QStringPrinter.h"
#include "core/errors/StateError.h"
#include "printing/PrintJobCodes.h"

class PrintDocumentRendererTest : public PrintRendererFixture
{
protected:
    // The code doubles as the display name. Which language is the default matters to the
    // translation test, because stored names count as being in that language.
    void addLanguage(const QString& code, bool isDefault)
    {
        upsert(m_database->languages(), {{QStringLiteral("code"), code},
                                         {QStringLiteral("name"), code},
                                         {QStringLiteral("is_default"), isDefault}});
    }
};

TEST_F(PrintDocumentRendererTest, BillPrinterDocumentsGoToTheBillPrinterSetting)
{
    // With no printer in the job and no bill printer set, there is nowhere to print, so the job is
    // skipped before a source is needed.
    EXPECT_TRUE(skipped(render(PrintJobKind::zReport, R"({"workPeriodId":"w"})")));
    setSetting(QStringLiteral("print.receipt_printer_id"), m_printer);
    // The Z report comes from its source, by the work period the job names.
    m_services->renderer().setDocumentSource(PrintJobKind::zReport,
                                             [](QString workPeriodId, std::optional<Branch>,
                                                PrintContext) -> QCoro::Task<std::optional<Printout>> {
                                                 // Returning nullopt is how a source says that it has
                                                 // nothing to print. The parameters are taken by
                                                 // value, so they stay valid if the coroutine is
                                                 // suspended.
                                                 if (workPeriodId != QLatin1String("w"))
                                                     co_return std::nullopt;
                                                 Printout printout;
                                                 printout.blocks.append(TextBlock{QStringLiteral("Z #3")});
                                                 co_return printout;
                                             });
    const RenderOutcome report = render(PrintJobKind::zReport, R"({"workPeriodId":"w"})");
    EXPECT_EQ(rendered(report).printer.id, m_printer);
    // The job has no route to take a copy count from, so one copy is made.
    EXPECT_EQ(rendered(report).copies, 1);
    EXPECT_TRUE(text(report).contains("Z #3"));
    // A period the source does not print, or no period id: nothing to print.
    EXPECT_TRUE(skipped(render(PrintJobKind::zReport, R"({"workPeriodId":"open"})")));
    EXPECT_TRUE(skipped(render(PrintJobKind::zReport)));
    // Kitchen and test jobs never fall back to the bill printer.
    EXPECT_TRUE(skipped(render(PrintJobKind::kitchen, R"({"items":[]})")));
    // The bill printer is set at this point, so these skips show that the kind of job rules out
    // the fallback.
    EXPECT_TRUE(skipped(render(PrintJobKind::test)));
    setSetting(QStringLiteral("print.receipt_printer_id"), QString());
    // A sales summary goes to the bill printer like the Z report, and with the setting emptied it
    // has no printer left.
    EXPECT_TRUE(skipped(render(PrintJobKind::salesSummary)));
}

TEST_F(PrintDocumentRendererTest, KitchenJobsFollowTheirRouteAndItsCopies)
{
    const QString route = addRoute(QStringLiteral("Bar"), m_printer, 3);
    // The job names a route but no printer, so the printer, the three copies and the heading all
    // come from the route.
    const RenderOutcome viaRoute =
        render(PrintJobKind::kitchen, R"({"event":"ORDER_UPDATED","items":[]})", std::nullopt, route);
    EXPECT_EQ(rendered(viaRoute).copies, 3);
    EXPECT_TRUE(text(viaRoute).contains("BAR - SİPARİŞ"));
    softDelete(m_database->printRoutes(), route);
    // A soft-deleted route no longer leads to its printer, although the printer itself is still in
    // use.
    EXPECT_TRUE(skipped(render(PrintJobKind::kitchen, R"({"items":[]})", std::nullopt, route)));
    // A printer named in the job is enough even when its route is gone. The copy count then drops
    // from 3 to 1 and the general kitchen heading replaces the route's name.
    const RenderOutcome named = render(PrintJobKind::kitchen, R"({"items":[]})", m_printer, route);
    EXPECT_EQ(rendered(named).copies, 1);
    EXPECT_TRUE(text(named).contains("MUTFAK"));
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, m_printer);
    // Naming a printer directly does not get round its being switched off.
    EXPECT_TRUE(skipped(render(PrintJobKind::test, "{}", m_printer)));
}

TEST_F(PrintDocumentRendererTest, TheDocumentLanguageAndTranslatedNamesFollowTheJobPrinterAndBranch)
{
    // There are no German texts, so the document falls back to Turkish, while the English request
    // on the next line is honoured.
    EXPECT_TRUE(text(render(PrintJobKind::test, R"({"locale":"de"})", m_printer)).contains("TEST SAYFASI"));
    EXPECT_TRUE(text(render(PrintJobKind::test, R"({"locale":"en"})", m_printer)).contains("TEST PAGE"));
    // From here on a job without a locale takes the branch's language. The same empty payload is
    // used for both printers below to show that a printer's own language wins over the branch's.
    upsert(m_database->branches(), {{QStringLiteral("name"), QStringLiteral("Şube")},
                                    {QStringLiteral("default_language"), QStringLiteral("en")}});
    EXPECT_TRUE(text(render(PrintJobKind::test, "{}", m_printer)).contains("TEST PAGE"));
    const QString turkishPrinter = addPrinter(QStringLiteral("TR"), QStringLiteral("TCP"),
                                              QStringLiteral("h"), 80, QStringLiteral("tr"));
    EXPECT_TRUE(text(render(PrintJobKind::test, "{}", turkishPrinter)).contains("TEST SAYFASI"));

    // English is the branch's default language: English tickets print the stored names, Turkish
    // ones the Turkish translations.
    addLanguage(QStringLiteral("en"), true);
    // A translation exists for Turkish alone. The English ticket therefore has to take its name
    // from the payload.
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
    // The translation must replace the stored name, not be printed next to it.
    EXPECT_FALSE(turkish.contains("Lentil"));
}

TEST_F(PrintDocumentRendererTest, BillsComeFromTheTicketServicesDataAndFailClearlyWithoutIt)
{
    // Catches the expected StateError and turns it into a marked skip. If nothing is thrown, the
    // unmarked skip is returned and the comparison below fails with a readable message.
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
            // Stands for a ticket that cannot be found. The receipt for "gone" below takes this
            // path and must be skipped, whereas the missing loader above was an error.
            if (ticketId != QLatin1String("t1"))
                co_return std::nullopt;
            TicketPrintData data;
            data.ticket.ticketNo = QStringLiteral("A-5");
            // The amount is in hundredths: 4550 is printed as 45,50.
            data.subtotal = Money(4550);
            co_return data;
        });
    const RenderOutcome bill = render(PrintJobKind::bill, R"({"ticketId":"t1"})", m_printer);
    EXPECT_TRUE(text(bill).contains("ADİSYON"));
    EXPECT_TRUE(text(bill).contains("TL45,50"));
    EXPECT_FALSE(rendered(bill).printout.openDrawer);
    EXPECT_TRUE(skipped(render(PrintJobKind::receipt, R"({"ticketId":"gone"})", m_printer)));
    // Without a ticket id there is nothing to load, so the job is skipped like one whose ticket is
    // gone.
    EXPECT_TRUE(skipped(render(PrintJobKind::bill, "{}", m_printer)));

    // An account statement without its source fails as clearly.
    EXPECT_THROW((void)render(PrintJobKind::accountStatement, R"({"customerId":"c1"})", m_printer),
                 StateError);
}

TEST_F(PrintDocumentRendererTest, ADesignSavedAfterAPrintIsUsedByTheNextPrint)
{
    const QByteArray kitchen = R"({"items":[]})";
    // This first print matters: it gives the renderer the chance to keep the old design, so the
    // later check shows that a saved one replaces it.
    EXPECT_FALSE(text(render(PrintJobKind::kitchen, kitchen, m_printer)).contains("SICAK SERVIS"));
    // Starts from the defaults so that the header line is the single difference between the two
    // prints.
    ReceiptTemplateSettings settings = defaultTemplateSettings(PrintJobKind::kitchen);
    settings.headerLines = {QStringLiteral("SICAK SERVIS")};
    awaitTask(m_services->templates().saveTemplate(PrintJobKind::kitchen, settings));
    EXPECT_TRUE(text(render(PrintJobKind::kitchen, kitchen, m_printer)).contains("SICAK SERVIS"));
    // A printer switched off after it printed is seen at once too.
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, m_printer);
    // The flag was written straight to the table, not through the services, so the renderer has to
    // notice it without being told.
    EXPECT_TRUE(skipped(render(PrintJobKind::kitchen, kitchen, m_printer)));
}
