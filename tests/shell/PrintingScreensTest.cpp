// The printers and print routes screens over a seeded branch: what a save writes, what a bad
// address or a failed action shows, and the queue panel's retry.
#include "printing/PrintJobCodes.h"
#include "printing/ui/PrintRoutesScreen.h"
#include "printing/ui/PrintersScreen.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "support/ManualTimers.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The window is declared last, so it is destroyed first and takes the screen with it while the
// scope and the timers the screen was built from still exist. Keep that order when adding members.
class PrintingScreensTest : public ::testing::Test
{
protected:
    // Works for any screen whose constructor takes the printing services, a parent and a timer
    // factory. Call it once per test, since a widget holds only one top-level layout, and save
    // whatever the screen should find at its first load beforehand.
    template <typename Screen> void open()
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(
            new Screen(PrintingScreenServices::from(m_scope.container()), &m_window, m_timers.factory()));
        UiTestWindow::settle();
    }
    // Read from the same container that the screen's services come from, so a test sees what the
    // screen wrote and the screen sees what a test saved.
    PrintingRepository& repository()
    {
        return m_scope.container().read(printingServicesProvider).repository();
    }
    // Null while no visible row has this key, which lets a test wait for a row to appear.
    SettingsListRow* row(const QString& key) { return findVisible<SettingsListRow>(&m_window, key); }
    // Replaces what the field holds, then sends real key events as a user would. A failed
    // assertion ends only this helper, not the test that called it.
    void typeInto(const QString& key, const QString& text)
    {
        auto* input = findVisible<QLineEdit>(&m_window, key);
        ASSERT_TRUE(input) << key.toStdString();
        input->clear();
        QTest::keyClicks(input, text);
    }
    // Chooses an entry by its visible text, so it depends on the window's English language.
    void pick(const QString& key, const QString& text)
    {
        auto* combo = findVisible<QComboBox>(&m_window, key);
        ASSERT_TRUE(combo) << key.toStdString();
        const int index = combo->findText(text);
        // findText answers -1 for an unknown text, and selecting index -1 would clear the choice
        // instead of failing.
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand.
        emit combo->activated(index);
        UiTestWindow::settle();
    }
    // An error label carries its field's key plus a suffix: "printer-address" is looked up as
    // "printer-address-error". With no visible label the result is empty, so it can be polled
    // before the message appears.
    QString fieldError(const QString& key)
    {
        QLabel* error = findVisible<QLabel>(&m_window, key + QStringLiteral("-error"));
        return error ? error->text() : QString();
    }
    // Empty while no snack bar is up, so waiting for a text also covers the time before it is
    // shown.
    QString notice()
    {
        return SnackBar::current(&m_window) ? SnackBar::current(&m_window)->message() : QString();
    }
    bool editorOpen(const QString& key) { return findVisible(&m_window, key) != nullptr; }

    ManualTimers m_timers;
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

// One editor stays open through the whole test: six bad network addresses, then an unknown USB
// queue, then a good address that closes it. The name is typed only once and has to survive all
// the refusals.
TEST_F(PrintingScreensTest, APrinterIsSavedOnlyWithAnAddressThatCanBeReached)
{
    open<PrintersScreen>();
    clickKey(&m_window, QStringLiteral("listAddButton"));
    ASSERT_TRUE(waitUntil([&] { return editorOpen(QStringLiteral("printerEditor")); }));
    // The spaces around the name are deliberate: the saved printer and its row key must have the
    // bare "Mutfak".
    typeInto(QStringLiteral("printer-name"), QStringLiteral(" Mutfak "));

    // Each refused address keeps the panel open with its message, and writes nothing.
    const QString bad =
        QStringLiteral("Invalid address. E.g. 192.168.1.50:9100, [fd00::5]:9100 or printer.local");
    // In turn: a port below 1, a port above 65535, an IPv6 address whose port can't be told from a
    // further group without brackets, a port that is no number, an octet above 255, and a host
    // with a space.
    for (const QString& address : {QStringLiteral("192.168.1.50:0"), QStringLiteral("192.168.1.50:65536"),
                                   QStringLiteral("fd00::5:9100"), QStringLiteral("[fd00::5]:x"),
                                   QStringLiteral("300.1.1.1"), QStringLiteral("printer name")}) {
        SCOPED_TRACE(address.toStdString());
        typeInto(QStringLiteral("printer-address"), address);
        clickKey(&m_window, QStringLiteral("appDialogPrimary"));
        ASSERT_TRUE(waitUntil([&] { return fieldError(QStringLiteral("printer-address")) == bad; }));
        EXPECT_TRUE(editorOpen(QStringLiteral("printerEditor")));
    }
    // For USB the same field holds the name of an installed print queue, so the refusal has a
    // different text from the network one.
    pick(QStringLiteral("printer-connection"), QStringLiteral("USB"));
    typeInto(QStringLiteral("printer-address"), QStringLiteral("no-such-queue"));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] {
        return fieldError(QStringLiteral("printer-address")) ==
               QStringLiteral("No printer of this name is installed on this computer");
    }));
    // None of the seven refused saves left a row. It also shows that the seeded branch starts
    // without printers, which makes the count of one below exact.
    EXPECT_TRUE(awaitTask(repository().listPrinters()).isEmpty());

    pick(QStringLiteral("printer-connection"), QStringLiteral("Network (TCP/IP)"));
    typeInto(QStringLiteral("printer-address"), QStringLiteral("[fd00::5]:9101"));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    // The panel closes only on a successful save, so the repository is read after this wait and
    // not straight after the click.
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(QStringLiteral("printerEditor")); }));
    const QList<Printer> printers = awaitTask(repository().listPrinters());
    ASSERT_EQ(printers.size(), 1);
    EXPECT_EQ(printers.front().name, QStringLiteral("Mutfak"));
    EXPECT_EQ(printers.front().address, QStringLiteral("[fd00::5]:9101"));
    // The stored value is the short code, while the combo box and the row show the label "Network
    // (TCP/IP)".
    EXPECT_EQ(printers.front().connection, QStringLiteral("TCP"));
    // Paper width and code page were never touched, so these are the values the editor starts with
    // for a new printer.
    EXPECT_EQ(printers.front().paperWidth, 80);
    EXPECT_EQ(printers.front().codepage, QStringLiteral("CP857"));
    EXPECT_TRUE(printers.front().isActive);
    // The list is refreshed on its own after the save, so the row has to be waited for. Its key is
    // built from the trimmed name.
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("printer-Mutfak")) != nullptr; }));
    EXPECT_EQ(row(QStringLiteral("printer-Mutfak"))->subtitle(),
              QStringLiteral("Network (TCP/IP) · [fd00::5]:9101 · 80 mm · CP857"));
}

// Follows one job from the test button to skipped, through a retry to skipped again, and out of
// the queue panel. The printer is inactive and has a loopback address, so the test needs no
// device.
TEST_F(PrintingScreensTest, ATestPrintOfAnInactivePrinterShowsInTheQueueAsSkippedAndCanBeRetried)
{
    PrintersCompanion off;
    off.name = QStringLiteral("Bar");
    off.connection = QStringLiteral("TCP");
    off.address = QStringLiteral("127.0.0.1:9");
    off.isActive = false;
    // Saved before the screen opens, so that its first load already lists the printer.
    awaitTask(repository().savePrinter(off));
    // Providers are created on first read, so this builds the starter and sets going the worker
    // that has to mark the job as skipped.
    m_scope.container().read(printQueueStarterProvider).start();
    open<PrintersScreen>();
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("printer-test-Bar")) != nullptr; }));
    clickKey(&m_window, QStringLiteral("printer-test-Bar"));
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Test print queued"); }));

    // Filled inside the wait and kept afterwards: the id finds the retry button, and the time of
    // the last change tells the second skip from the first.
    PrintJob job;
    ASSERT_TRUE(waitUntil([&] {
        const QList<PrintJob> jobs = awaitTask(repository().jobsWithStatus(PrintJobStatus::skipped));
        if (jobs.isEmpty())
            return false;
        job = jobs.front();
        return true;
    }));
    const QString retry = QStringLiteral("print-job-retry-") + job.id;
    ASSERT_TRUE(waitUntil([&] { return findVisible(&m_window, retry) != nullptr; }));
    clickKey(&m_window, retry);
    // Back in the queue, the worker skips it again: the printer is still switched off.
    ASSERT_TRUE(waitUntil([&] {
        // The status alone would prove nothing, as the job was skipped before the click too. Only
        // a later updatedAt shows that it went through the queue again. The dereference relies on
        // a retry keeping the job under its id.
        const PrintJob again = *awaitTask(repository().jobById(job.id));
        return again.status == PrintJobStatus::skipped && again.updatedAt > job.updatedAt;
    }));

    // Clearing takes the skipped job out of the panel, which then shows its empty state.
    clickKey(&m_window, QStringLiteral("print-queue-clear"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("print-queue-empty")) != nullptr; }));
}

// Checks that the order of clicks decides the order of printers, and that the first one clicked
// becomes the route's main printer.
TEST_F(PrintingScreensTest, ARouteKeepsItsPrintersInTheOrderChosenAndItsEvents)
{
    // One companion serves for both printers with only the name changed. The returned ids are kept
    // because routes refer to printers by id.
    PrintersCompanion printer;
    printer.connection = QStringLiteral("TCP");
    printer.address = QStringLiteral("127.0.0.1");
    printer.name = QStringLiteral("A");
    const QString a = awaitTask(repository().savePrinter(printer));
    printer.name = QStringLiteral("B");
    const QString b = awaitTask(repository().savePrinter(printer));
    open<PrintRoutesScreen>();
    clickKey(&m_window, QStringLiteral("listAddButton"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("route-printer-A")) != nullptr; }));
    typeInto(QStringLiteral("route-name"), QStringLiteral("Izgara"));
    // B is clicked before A, against both the alphabet and the order of saving, so the stored
    // order B, A can only come from the clicks.
    clickKey(&m_window, QStringLiteral("route-printer-B"));
    UiTestWindow::settle();
    clickKey(&m_window, QStringLiteral("route-printer-A"));
    UiTestWindow::settle();
    // A click toggles: cancelled goes on and updated goes off. With the untouched created event
    // this leaves the two events expected below, so a new route starts with created and updated
    // ticked.
    for (const QString& event : {QStringLiteral("ORDER_CANCELLED"), QStringLiteral("ORDER_UPDATED")}) {
        auto* box = findVisible<QCheckBox>(&m_window, QStringLiteral("route-event-") + event);
        ASSERT_TRUE(box);
        box->click();
    }
    clickKey(&m_window, QStringLiteral("route-copies-2"));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(QStringLiteral("routeEditor")); }));

    // Looked up by name, so the test does not depend on which other routes the branch has. It
    // stays empty if the save wrote nothing.
    std::optional<PrintRoute> saved;
    for (const PrintRoute& route : awaitTask(repository().listRoutes())) {
        if (route.name == QLatin1String("Izgara"))
            saved = route;
    }
    ASSERT_TRUE(saved);
    // The route itself holds only the first printer; the full ordered list is in the route
    // settings, stored under the route's id.
    EXPECT_EQ(saved->printerId, b);
    EXPECT_EQ(saved->copies, 2);
    EXPECT_EQ(awaitTask(repository().loadAllRouteSettings()).value(saved->id),
              (PrintRouteSettings{{b, a}, {"ORDER_CREATED", "ORDER_CANCELLED"}}));
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("route-Izgara")) != nullptr; }));
    // The row shows printer names in the chosen order, not ids, and says so when no category was
    // picked.
    EXPECT_EQ(row(QStringLiteral("route-Izgara"))->subtitle(),
              QStringLiteral("B, A · 2× · No categories · New order · Order cancelled"));
}
