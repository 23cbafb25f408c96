/*
 * Runs the one-press preview setup against a test database and reads back what it stored. The
 * setup finds or creates a preview printer, then gives it to routes that have no printer and to
 * the bill setting if that is unset. It returns the printer's id and the number of assignments
 * made. Choices already stored must survive, so pressing again changes nothing.
 */
#include "printing/PreviewPrinterSetup.h"

#include "PrintingDbFixture.h"

class PreviewPrinterSetupTest : public PrintingDbFixture
{
protected:
    // One press of the setup. The lower-case name keeps it apart from the SetUp hook that the test
    // framework runs before each test.
    PreviewPrinterSetup setUp()
    {
        return awaitTask(setupPreviewPrinter(*m_repository, QStringLiteral("Önizleme")));
    }
    // An unknown route gives default-constructed settings instead of an error, so a wrong id shows
    // up as a failed comparison.
    PrintRouteSettings settingsOf(const QString& routeId)
    {
        return awaitTask(m_repository->loadAllRouteSettings()).value(routeId);
    }
    // Reads the table directly, ignoring soft-deleted rows, so the check does not depend on the
    // code that wrote the setting.
    std::optional<QString> billPrinter()
    {
        const SqlValue stored = value(QStringLiteral(
            "SELECT value FROM settings WHERE key = 'print.receipt_printer_id' AND deleted_at IS NULL"));
        return stored.isNull() ? std::nullopt : std::optional<QString>(stored.toText());
    }
};

TEST_F(PreviewPrinterSetupTest, OnePressGivesEveryRouteWithoutPrinterAndTheBillThePreviewPrinter)
{
    const QString kitchen = addPrinter(QStringLiteral("Mutfak"));
    const QString routed = addRoute(QStringLiteral("Izgara"), kitchen);
    const QString bare = addRoute(QStringLiteral("Bar"));
    const QString cancelsOnly = addRoute(QStringLiteral("Tatlı"));
    setRouteSettings(cancelsOnly, QStringLiteral(R"({"printers":[],"events":["ORDER_CANCELLED"]})"));

    const PreviewPrinterSetup first = setUp();
    // Three assignments: the bare route, the route that lists events but no printer, and the bill.
    // The grill route has its kitchen printer and is not counted.
    EXPECT_EQ(first.assignments, 3);
    const std::optional<Printer> preview = awaitTask(m_repository->printerById(first.printerId));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->name, QStringLiteral("Önizleme"));
    EXPECT_EQ(preview->connection, QStringLiteral("PREVIEW"));
    EXPECT_EQ(preview->address, QStringLiteral("preview"));
    // A route without settings receives the two order events along with the printer, while the
    // next one keeps its single event and gains just the printer.
    EXPECT_EQ(settingsOf(bare), (PrintRouteSettings{{first.printerId}, {"ORDER_CREATED", "ORDER_UPDATED"}}));
    EXPECT_EQ(settingsOf(cancelsOnly), (PrintRouteSettings{{first.printerId}, {"ORDER_CANCELLED"}}));
    EXPECT_EQ(awaitTask(m_repository->routeById(routed))->printerId, kitchen);
    EXPECT_EQ(billPrinter(), first.printerId);

    // Pressed again: the same printer, nothing left to assign.
    const PreviewPrinterSetup again = setUp();
    EXPECT_EQ(again.printerId, first.printerId);
    EXPECT_EQ(again.assignments, 0);
    // The kitchen printer and one preview printer: the second press added none.
    EXPECT_EQ(count(QStringLiteral("printers")), 2);
}

TEST_F(PreviewPrinterSetupTest, AnInactivePreviewPrinterIsReusedAndASetBillPrinterKept)
{
    const QString inactive =
        addPrinter(QStringLiteral("Ekran"), QStringLiteral("PREVIEW"), QStringLiteral("preview"));
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, inactive);
    // The id names no printer in the table. A value that is set counts as a choice even so, and
    // the setup leaves it alone.
    setSetting(QStringLiteral("print.receipt_printer_id"), QStringLiteral("a-deleted-printer"));

    const PreviewPrinterSetup setup = setUp();
    EXPECT_EQ(setup.printerId, inactive);
    EXPECT_EQ(setup.assignments, 0);
    // Reusing the printer does not switch it back on.
    EXPECT_FALSE(awaitTask(m_repository->printerById(inactive))->isActive);
    EXPECT_EQ(billPrinter(), QStringLiteral("a-deleted-printer"));
}
