// The login, the signed-in shell with its opening-cash question, the incoming calls, the online
// orders, the platform integrations, the component gallery, the hub
// pages, the setup wizard, the back-office pages and editors, the settings pages and their side
// panels, and the reports with the day's page, dialogs and Z report at the widths around
// each breakpoint, in both themes and both languages. Every combination is laid out and drawn; with
// the environment variable BREVANO_SCREENSHOTS naming a folder, the pictures are kept there as
// <screen>-<theme>-<language>-<width>.png. The suite draws with pinned fonts, so the pictures
// stay the same from run to run.
#include "TestCloudOnlineOrders.h"
#include "TestCloudServer.h"
#include "backoffice/ui/SoundSettingsPanel.h"
#include "channels/CallerIdService.h"
#include "channels/OnlineOrderRepository.h"
#include "core/config/TokenStore.h"
#include "core/logging/ErrorHooks.h"
#include "data/AppDatabase.h"
#include "data/ResultRow.h"
#include "data/tables/DeliveryContactsTable.h"
#include "payments/WorkPeriodRepository.h"
#include "payments/ui/CashMovementDialog.h"
#include "payments/ui/CloseDayDialog.h"
#include "payments/ui/OpenDayDialog.h"
#include "pos/ReservationRepository.h"
#include "pos/TicketService.h"
#include "pos/ui/OrderScreen.h"
#include "printing/PrintJobCodes.h"
#include "printing/ui/PreviewOutputsPanel.h"
#include "shell/BackupService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/providers/ChannelsProviders.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/root/AppPages.h"
#include "shell/root/AppView.h"
#include "shell/root/PaymentShots.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppShell.h"
#include "shell/ui/BackupPanel.h"
#include "shell/ui/UpdateDialog.h"
#include "support/SeededScope.h"
#include "support/TestPaths.h"
#include "support/UiTestWindow.h"
#include "sync/SyncWriteContext.h"
#include "sync/cloud/CloudSettings.h"

#include <QDir>
#include <QFontInfo>
#include <QStackedWidget>

namespace {

// Set before main, and so before the fonts are first read: this suite draws with Inter and, for
// what Inter lacks, DejaVu only.
const bool fontsPinned = [] {
    // A value already in the environment wins, so another font setup can be forced from outside.
    // Fontconfig reads the variable when it is first used, hence the early setting.
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE",
                sourcePath(QStringLiteral("tests/shell/root/fixtures/fonts.conf")).toLocal8Bit());
    // The value carries no information; the initializer runs for its effect, and the tests assert
    // the constant.
    return true;
}();

// Three pairs, each one pixel apart on the two sides of a breakpoint: 599 and 600, 959 and 960,
// 1279 and 1280. The widest comes last, so after a drawn shot the next arrangement starts on the
// wide layout.
const int widths[] = {599, 600, 959, 960, 1279, 1280};

// Closes the side panel a previous shot left open.
void closePanels(AppRouter& router)
{
    // Hidden close buttons are passed over, as a click on them would do nothing useful.
    for (QWidget* close : router.parent()->findChildren<QWidget*>(QStringLiteral("appDialogClose"))) {
        if (close->isVisible())
            QTest::mouseClick(close, Qt::LeftButton);
    }
    // Lets the closing finish before the caller navigates.
    UiTestWindow::settle();
}

// A settings page, with the side panel of its add button open when `panelKey` is given.
std::function<void(SeededScope&, AppRouter&)> settingsPage(const char* path, const char* panelKey = nullptr)
{
    // The two names are kept as bare pointers, so they must be string literals or otherwise
    // outlive the returned function.
    return [path, panelKey](SeededScope&, AppRouter& router) {
        closePanels(router);
        router.go(QString::fromLatin1(path));
        UiTestWindow::settle();
        if (!panelKey)
            return;
        QObject* window = router.parent(); // the app view
        // A failed assertion leaves only this function: the test records it and still draws the
        // page as it stands.
        ASSERT_TRUE(
            waitUntil([window] { return findVisible(window, QStringLiteral("listAddButton")) != nullptr; }));
        clickKey(window, QStringLiteral("listAddButton"));
        const QString key = QString::fromLatin1(panelKey);
        EXPECT_TRUE(waitUntil([window, key] { return findVisible(window, key) != nullptr; }));
    };
}

// Starts one of the day's dialogs over the shell and waits for its panel.
std::function<void(SeededScope&, AppRouter&)> dayFlow(
    const char* panelKey,
    std::function<QCoro::Task<bool>(QWidget*, DayServices)> flow)
{
    // The flow is copied into the returned function, which runs once in each pass.
    return [panelKey, flow](SeededScope& scope, AppRouter& router) {
        // The dialog's task ends with its answer, so it is detached and the function returns while
        // the dialog is open. The task is passed as a parameter so that the coroutine frame owns
        // it.
        detachTask([](QCoro::Task<bool> running) -> QCoro::Task<void> {
            (void)co_await std::move(running);
        }(flow(router.shell(), DayServices::from(scope.container()))));
        const QString key = QString::fromLatin1(panelKey);
        EXPECT_TRUE(waitUntil([&router, key] { return findVisible(router.parent(), key) != nullptr; }));
    };
}

// The end of the day after one close: a movement, Z 1, and a day open since with a cash out.
void showDayWithAClose(SeededScope& scope, AppRouter& router)
{
    // A count with a difference: the float of 50000 and the 25000 paid in make 75000, and 74000 is
    // counted, which is 1000 less.
    WorkPeriodRepository& days = scope.container().read(workPeriodRepositoryProvider);
    const QString user = scope.session().session()->user.id;
    EXPECT_TRUE(awaitTask(days.openDay(user, Money(50000))).ok());
    EXPECT_TRUE(awaitTask(days.addCashMovement(Money(25000), QStringLiteral("Bozuk para"),
                                               QStringLiteral("IN"), user))
                    .ok());
    EXPECT_TRUE(awaitTask(days.closeDay(Money(74000), user)).ok());
    // No `openDay` stands between the close and this movement, yet the movement must succeed, so a
    // day has to be open again right after a close.
    EXPECT_TRUE(awaitTask(days.addCashMovement(Money(5000), std::nullopt, QStringLiteral("OUT"), user)).ok());
    // Opened only after the data is stored, so the page loads with the close already there.
    router.go(QStringLiteral("/reports"));
    clickKey(router.parent(), QStringLiteral("tab-ReportsTab.dayEnd"));
    EXPECT_TRUE(
        waitUntil([&router] { return findVisible(router.parent(), QStringLiteral("z-1")) != nullptr; }));
}

// Relies on the day left open by `showDayWithAClose`: confirming the dialog then brings up the
// question about a day already open instead of opening one. The question stays on screen for the
// next shot to answer.
void dayOpenedElsewhere(SeededScope& scope, AppRouter& router)
{
    dayFlow("openDayDialog",
            [](QWidget* shell, DayServices day) { return openDayDialog(shell, day); })(scope, router);
    // The field can be used at once, as `dayFlow` has already waited for the panel.
    QTest::keyClicks(findVisible(router.parent(), QStringLiteral("opening-cash")), QStringLiteral("40"));
    clickKey(router.parent(), QStringLiteral("appDialogPrimary"));
    EXPECT_TRUE(
        waitUntil([&router] { return findVisible(router.parent(), QStringLiteral("day-open-elsewhere")); }));
}

void closeDayWithACount(SeededScope& scope, AppRouter& router)
{
    // The figures are read before the dialog starts and captured by value, so they stay valid for
    // as long as the dialog is open.
    const DayData day = awaitTask(scope.container().read(workPeriodRepositoryProvider).loadDayData());
    dayFlow("closeDayDialog", [day](QWidget* shell, DayServices services) {
        return closeDayDialog(shell, services, day);
    })(scope, router);
    // Only typed and never confirmed, so the day stays open for the shots that follow.
    QTest::keyClicks(findVisible(router.parent(), QStringLiteral("counted-cash")), QStringLiteral("440"));
}

// One picture of the series. A shot starts from the state that the shots before it left, so its
// place in the table matters as much as its content.
struct Shot
{
    // Forms the start of the picture's file name and is the name matched against the list of
    // wanted screens.
    const char* screen;
    // Runs once in each theme and language, before the view is taken through the widths; it must
    // therefore not depend on one of those widths.
    std::function<void(SeededScope&, AppRouter&)> arrange;
};

// The first shown row whose key begins with `rowPrefix`, once the list has arrived.
QWidget* firstRow(AppRouter& router, const char* rowPrefix)
{
    // Stays null when the wait times out. The failure is recorded here, but a caller that uses the
    // row has to check the pointer itself.
    QWidget* found = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        // Searches the whole view and not just one list, so the prefix must be one that no other
        // visible widget's name begins with.
        for (QWidget* row : router.parent()->findChildren<QWidget*>()) {
            if (row->isVisible() && row->objectName().startsWith(QLatin1String(rowPrefix))) {
                found = row;
                return true;
            }
        }
        return false;
    })) << rowPrefix;
    return found;
}

void showList(AppRouter& router, const char* path, const char* rowPrefix)
{
    router.go(QString::fromLatin1(path));
    // Called for its wait only: the picture is to show the list filled.
    firstRow(router, rowPrefix);
}

// Two printers, a route and a skipped test print in the queue.
void seedPrinting(SeededScope& scope)
{
    PrintingServices& printing = scope.container().read(printingServicesProvider);
    PrintersCompanion kitchen;
    kitchen.name = QStringLiteral("Mutfak");
    kitchen.connection = QStringLiteral("TCP");
    kitchen.address = QStringLiteral("127.0.0.1:9100");
    // Switched off, so the queued test print is skipped rather than sent over the network.
    kitchen.isActive = false;
    // The id is kept because both the route and the test print below refer to this printer.
    const QString kitchenId = awaitTask(printing.repository().savePrinter(kitchen));
    PrintersCompanion screen;
    screen.name = QStringLiteral("Ekran");
    screen.connection = QStringLiteral("PREVIEW");
    screen.address = QStringLiteral("preview");
    screen.paperWidth = qint64(58);
    awaitTask(printing.repository().savePrinter(screen));
    // Awaited before the job is queued, so the queue finds printer and route complete.
    awaitTask(printing.repository().saveRoute({}, std::nullopt, QStringLiteral("Izgara"), 2,
                                              QStringList{kitchenId}));
    awaitTask(printing.enqueuePrintJob(PrintJobKind::test, "{}", kitchenId));
}

// A kitchen ticket on the screen printer: the shell opens the preview dialog for it.
void addPreviewOutput(SeededScope& scope)
{
    // Puts a finished output straight into the preview list, so the picture needs no order and no
    // print job.
    PrintingServices& printing = scope.container().read(printingServicesProvider);
    PreviewOutput output;
    output.jobId = QStringLiteral("shot");
    output.printerName = QStringLiteral("Ekran");
    output.kind = PrintJobKind::kitchen;
    output.charsPerLine = 32;
    for (const char* text : {"IZGARA", "Masa 4 · #12", "--------------------------------", "2 x Adana kebap",
                             "  acılı", "1 x Ayran"}) {
        PrintLine line;
        // Read as UTF-8: the texts hold Turkish letters and a middle dot, which a Latin-1
        // conversion would garble.
        line.text = QString::fromUtf8(text);
        output.lines.append(line);
    }
    // Only the heading is enlarged. `first()` needs a list with something in it, which the fixed
    // texts above guarantee.
    output.lines.first().size = ReceiptTextSize::large;
    output.copies = 2;
    printing.previews().add(output);
}

// Works on the list already in view: it does not navigate, so the shot that shows the list has to
// come before it.
void openEditor(AppRouter& router, const char* rowPrefix, const char* editorKey)
{
    QWidget* row = firstRow(router, rowPrefix);
    // `firstRow` gives null on a timeout, and the click below needs a real widget.
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(router.parent(), QString::fromLatin1(editorKey)) != nullptr; }));
}

// Clicks a key of the order screen once it is shown, and waits for the key it opens.
std::function<void(SeededScope&, AppRouter&)> orderShot(const char* clicked, const char* opened)
{
    // Serves other pages as well as the order screen, since it only needs a key to click and a key
    // to wait for. It never navigates, so the right page must already be open.
    return [clicked, opened](SeededScope&, AppRouter& router) {
        QObject* window = router.parent();
        const QString click = QString::fromUtf8(clicked);
        // Waits before clicking, because the key may belong to a page or a list that is still
        // loading.
        ASSERT_TRUE(waitUntil([&] { return findVisible(window, click) != nullptr; })) << clicked;
        clickKey(window, click);
        const QString key = QString::fromUtf8(opened);
        EXPECT_TRUE(waitUntil([&] { return findVisible(window, key) != nullptr; })) << opened;
    };
}

// Three calls ringing: a known caller with an address, an unknown one and a test call.
void ringThreeCalls(SeededScope& scope, AppRouter& router)
{
    // Leaves the page of the shot before; the calls are then drawn over the sales page.
    router.go(QStringLiteral("/sales"));
    ProviderContainer& c = scope.container();
    DeliveryContactsCompanion contact;
    contact.phone = QStringLiteral("0532 412 18 90");
    // The phone number without its spaces and its leading zero: 0532 412 18 90 becomes 5324121890.
    // The contact is stored before the call comes in, so the caller is already known by then.
    contact.phoneKey = QStringLiteral("5324121890");
    contact.name = QStringLiteral("Zeynep Kaya");
    contact.address = QStringLiteral("Caferağa Mah. Moda Cad. No: 12 D: 4, Kadıköy");
    contact.lastUsedAt = qint64(1);
    awaitTask(
        c.read(writeContextProvider).recordUpsert(c.read(appDatabaseProvider).deliveryContacts(), contact));
    CallerIdService& calls = c.read(callerIdServiceProvider);
    // The call is recorded first and marked as a test afterwards, through the id that recording it
    // returned.
    const QString test = awaitTask(
        calls.recordIncomingCall(QStringLiteral("0216 555 00 11"), std::nullopt, std::nullopt, std::nullopt));
    IncomingCallsCompanion tag;
    tag.testTag = QStringLiteral("panel");
    awaitTask(
        c.read(writeContextProvider).recordUpsert(c.read(appDatabaseProvider).incomingCalls(), tag, test));
    awaitTask(calls.recordIncomingCall(QStringLiteral("0541 300 20 10"), std::nullopt, std::nullopt,
                                       QStringLiteral("Telefon")));
    awaitTask(calls.recordIncomingCall(QStringLiteral("0532 412 18 90"), std::nullopt, std::nullopt,
                                       QStringLiteral("Telefon")));
    // One card for the known caller is not enough: the overlay must also have grown past 300
    // pixels, so the picture is not taken before the cards are laid out.
    EXPECT_TRUE(waitUntil([&] {
        QWidget* overlay = findVisible(router.parent(), QStringLiteral("incoming-calls"));
        return overlay &&
               overlay->findChildren<QFrame*>(QStringLiteral("incoming-call-0532 412 18 90")).size() == 1 &&
               overlay->height() > 300;
    }));
}

// The calls dismissed, the cloud set up with one platform connected, and its page shown.
std::function<void(SeededScope&, AppRouter&)> integrationsShot(TestCloudServer& cloud)
{
    // Holds the server by reference, so the server must outlive the returned function. The test
    // declares it ahead of the table of shots for this reason.
    return [&cloud](SeededScope& scope, AppRouter& router) {
        ProviderContainer& c = scope.container();
        // Goes through all the stored calls, as their overlay lies over whichever page is open.
        for (const ResultRow& row :
             awaitTask(c.read(appDatabaseProvider).query(QStringLiteral("SELECT id FROM incoming_calls"))))
            awaitTask(c.read(callerIdServiceProvider).dismissIncomingCall(row.value(u"id").toText()));
        // The token has to be the one registered with the test server, and the settings must be
        // saved before the page opens and asks for the connections.
        const Result<void> saved = awaitTask(saveCloudSettings(scope.prefs(), c.read(tokenStoreProvider),
                                                               cloud.baseUrl(), QStringLiteral("hub-token")));
        EXPECT_TRUE(saved.ok());
        router.go(QStringLiteral("/settings/integrations"));
        EXPECT_TRUE(
            waitUntil([&] { return findVisible(router.parent(), QStringLiteral("integration-p1")); }));
    };
}

} // namespace

// The floor with an order on M-01 and a bill requested on M-02. M-01's ticket has a priced line,
// so leaving its order screen in the shots after this one never cancels the ticket under them
// (the line stays unsent: a kitchen print would fail here and its notice cover the floor).
void showFloor(SeededScope& scope, AppRouter& router)
{
    TicketService& tickets = scope.container().read(ticketServiceProvider);
    // Looks a table's id up by its name, because the seeded ids are not known here.
    const auto table = [&](const char* name) {
        return awaitTask(
                   scope.database().queryValue(QStringLiteral("SELECT id FROM dining_tables WHERE name = ?"),
                                               {QString::fromLatin1(name)}))
            .toText();
    };
    const Result<QString> ordered =
        awaitTask(tickets.openTicket(TicketType::dineIn, std::nullopt, 3, table("M-01")));
    // Later shots open M-01 by its tile and expect this ticket, so a failure stops the arrangement
    // here.
    ASSERT_TRUE(ordered.ok());
    const std::optional<Product> ayran = awaitTask(scope.database().selectOne(
        scope.database().products(), QStringLiteral("WHERE name = ? AND deleted_at IS NULL"),
        {QStringLiteral("Ayran")}));
    ASSERT_TRUE(ayran);
    ASSERT_TRUE(awaitTask(tickets.addCartItem(std::nullopt, *ayran, ordered.value(), std::nullopt)).ok());
    // A second ticket on its own table, so the floor shows two different table states side by
    // side.
    const Result<QString> billed =
        awaitTask(tickets.openTicket(TicketType::dineIn, std::nullopt, 2, table("M-02")));
    ASSERT_TRUE(billed.ok());
    (void)awaitTask(tickets.requestBill(billed.value(), true, std::nullopt));
    // The order sheet's shot narrows the window to 959. When that shot is arranged but not drawn,
    // no pass through the widths widens it again, so the size is set here.
    qobject_cast<QWidget*>(router.parent())->window()->resize(1280, 800);
    router.go(QStringLiteral("/tables"));
    EXPECT_TRUE(waitUntil([&router] { return findVisible(router.parent(), QStringLiteral("table-M-02")); }));
}

// The floor beside the online orders still in play: two new, one ready, and a delivered one
// that the panel leaves out.
void showFloorWithOnlineOrders(SeededScope& scope, AppRouter& router)
{
    // Taken once, so the ages of the orders are measured from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    // The age is in minutes and counts back from now; the wait at the end relies on 4121 being
    // among the new orders.
    const struct
    {
        const char* id;
        const char* status;
        int quantity;
        int minutesAgo;
    } stored[] = {{"4107", "DELIVERED", 1, 55},
                  {"4112", "READY", 3, 24},
                  {"4118", "RECEIVED", 2, 6},
                  {"4121", "RECEIVED", 1, 1}};
    QJsonArray orders;
    for (const auto& order : stored) {
        // The sample supplies a complete order; only the fields that the picture depends on are
        // overwritten below.
        QJsonObject json =
            TestCloudOnlineOrders::sampleOrder(QString::fromLatin1(order.id), 8500, order.quantity);
        json.insert(QStringLiteral("externalId"), QString::fromLatin1(order.id));
        json.insert(QStringLiteral("status"), QString::fromLatin1(order.status));
        // For the order of 24 minutes ago this adds -60 * 24 = -1440 seconds to the current time.
        json.insert(QStringLiteral("placedAt"), now.addSecs(-60 * order.minutesAgo).toMSecsSinceEpoch());
        orders.append(json);
    }
    // The page is stored with a cursor moved on by the number of orders: from a cursor of 10, the
    // four orders lead to 14.
    OnlineOrderRepository& repository = scope.container().read(onlineOrderRepositoryProvider);
    (void)awaitTask(repository.storePage(orders, awaitTask(repository.cursor()) + orders.size()));
    qobject_cast<QWidget*>(router.parent())->window()->resize(1280, 800);
    router.go(QStringLiteral("/tables"));
    // Waits for one of the new orders; the delivered 4107 could not serve, as the panel never
    // shows it.
    EXPECT_TRUE(
        waitUntil([&router] { return findVisible(router.parent(), QStringLiteral("online-order-4121")); }));
}

// The order screen of table M-01 with one of its ticket menu's entries run.
std::function<void(SeededScope&, AppRouter&)> tableAction(const char* action, const char* opened)
{
    return [action, opened](SeededScope&, AppRouter& router) {
        // A compact dialog of the last shot stays over the view until it is answered.
        if (findVisible(router.parent(), QStringLiteral("table-picker-cancel")))
            clickKey(router.parent(), QStringLiteral("table-picker-cancel"));
        // Starts from the floor each time, because the shot before may have ended on the order
        // screen.
        router.go(QStringLiteral("/tables"));
        EXPECT_TRUE(
            waitUntil([&router] { return findVisible(router.parent(), QStringLiteral("section-tab-all")); }));
        // The takeaway shot leaves the floor on its own tab, where the tile of M-01 is not shown.
        clickKey(router.parent(), QStringLiteral("section-tab-all"));
        EXPECT_TRUE(
            waitUntil([&router] { return findVisible(router.parent(), QStringLiteral("table-M-01")); }));
        // On a loaded machine the floor may still be settling its first build when the tap lands;
        // tap again while the floor is the one in view, as staff would.
        bool tableOpened = false;
        // At most six taps with a wait of 10 seconds each, so a floor that never responds fails
        // after about a minute.
        for (int attempt = 0; attempt < 6 && !tableOpened; ++attempt) {
            // Once a tap has worked the tile is out of view, and the next round only goes on
            // waiting for the order screen.
            if (findVisible(router.parent(), QStringLiteral("table-M-01")))
                clickKey(router.parent(), QStringLiteral("table-M-01"));
            tableOpened =
                waitUntil([&router] { return findVisible(router.parent(), QStringLiteral("order-actions")); },
                          std::chrono::seconds(10));
        }
        EXPECT_TRUE(tableOpened);
        // The visible order screen's entry: an earlier order screen may still be held hidden.
        QAction* entry = nullptr;
        // Searched screen by screen, since a lookup in the whole view could return the entry of a
        // hidden one.
        for (OrderScreen* screen : router.parent()->findChildren<OrderScreen*>()) {
            if (screen->isVisible())
                entry = screen->findChild<QAction*>(QStringLiteral("action-") + QString::fromLatin1(action));
        }
        // Still null when no order screen is visible or when its menu lacks the entry.
        ASSERT_TRUE(entry) << action;
        // The screen may still be loading its ticket: the entry then runs once the ticket is in.
        entry->trigger();
        const bool shown =
            waitUntil([&] { return findVisible(router.parent(), QString::fromLatin1(opened)) != nullptr; });
        EXPECT_TRUE(shown) << opened;
    };
}

// Walks the whole table of shots once for each pairing of theme and language, on a fresh branch
// and view each time. Inside a pass the shots share that branch, its session and the open page, so
// they depend on their order: a new shot belongs after the ones whose data or page it needs, and
// moving one can break those behind it.
TEST(ScreenshotsTest, EveryScreenAtEveryBreakpointInBothThemesAndLanguages)
{
    ASSERT_TRUE(fontsPinned);
    const QString folder = qEnvironmentVariable("BREVANO_SCREENSHOTS");
    // Created up front, so an unusable folder fails the test at once and not after the first
    // picture.
    if (!folder.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // Empty parts are dropped, so an unset variable gives an empty list, and an empty list means
    // that every screen is drawn.
    const QStringList only = qEnvironmentVariable("BREVANO_SCREENSHOTS_ONLY").split(u',', Qt::SkipEmptyParts);
    // Shared by all the passes, while each pass saves its own connection settings. It stands
    // before the table because a shot keeps a reference to it.
    TestCloudServer cloud;
    // The same token that `integrationsShot` saves on the device; the two must stay equal.
    cloud.addHubToken(QStringLiteral("hub-token"), QStringLiteral("hub"));
    TestCloudOnlineOrders platforms(cloud);
    // Set up before the first pass, so the platform is there whenever the integrations page asks.
    platforms.setIntegration(QStringLiteral("p1"),
                             QJsonObject{{QStringLiteral("credentials"),
                                          QJsonObject{{QStringLiteral("storeId"), QStringLiteral("4411")}}},
                                         {QStringLiteral("is_active"), true},
                                         {QStringLiteral("auto_accept"), false}});
    platforms.setConnectionExtras(
        {{QStringLiteral("webhookUrl"), QStringLiteral("https://hooks.example.com/p1/4411")}});
    // The order is part of the test: a shot may rely on the page, the data or the open dialog left
    // by the one above it.
    const Shot shots[] = {
        {"login",
         [](SeededScope&, AppRouter& router) { EXPECT_EQ(router.location(), QStringLiteral("/login")); }},
        {"opening-cash-prompt",
         [](SeededScope& scope, AppRouter& router) {
             // The one sign-in of the pass: the shots after this one run in this session. The
             // question stays open, and the next shot answers it.
             scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
             router.go(QStringLiteral("/reports"));
             EXPECT_TRUE(waitUntil(
                 [&router] { return findVisible(router.parent(), QStringLiteral("opening-cash-ask")); }));
         }},
        {"shell", [](SeededScope&,
                     AppRouter& router) { clickKey(router.parent(), QStringLiteral("opening-cash-later")); }},
        {"gallery", [](SeededScope&, AppRouter& router) { router.go(QStringLiteral("/settings/design")); }},
        {"hub-devices", [](SeededScope&, AppRouter& router) { router.go(QStringLiteral("/settings/lan")); }},
        {"hub-connection",
         [](SeededScope& scope, AppRouter& router) {
             // Nothing in the table sets the mode back, so the rest of the pass runs as a
             // terminal. The detour over the reports leaves the page of the previous shot, so it
             // is built again in the new mode.
             scope.container().read(deviceSettingsProvider).setDeviceMode(DeviceMode::terminal);
             router.go(QStringLiteral("/reports"));
             router.go(QStringLiteral("/settings/lan"));
         }},
        {"categories", settingsPage("/settings/categories")},
        {"category-editor", settingsPage("/settings/categories", "categoryEditor")},
        {"products", settingsPage("/settings/products")},
        {"product-editor", settingsPage("/settings/products", "productEditor")},
        {"modifiers", settingsPage("/settings/modifiers")},
        {"modifier-editor", settingsPage("/settings/modifiers", "modifierGroupEditor")},
        {"currency", settingsPage("/settings/currency")},
        {"staff", [](SeededScope&, AppRouter& router) { showList(router, "/settings/users", "user-"); }},
        {"staff-editor", [](SeededScope&, AppRouter& router) { openEditor(router, "user-", "staffEditor"); }},
        {"roles", [](SeededScope&, AppRouter& router) { showList(router, "/settings/roles", "role-"); }},
        {"role-editor", [](SeededScope&, AppRouter& router) { openEditor(router, "role-", "roleEditor"); }},
        {"settings", [](SeededScope&, AppRouter& router) { router.go(QStringLiteral("/settings")); }},
        {"app-settings", [](SeededScope&, AppRouter& router) { router.go(QStringLiteral("/settings/app")); }},
        {"printers",
         [](SeededScope& scope, AppRouter& router) {
             // Seeded once in a pass. The shots of the printer editor, the routes and the route
             // editor that follow use the same rows.
             seedPrinting(scope);
             showList(router, "/settings/printers", "printer-");
         }},
        {"printer-editor",
         [](SeededScope&, AppRouter& router) { openEditor(router, "printer-Mutfak", "printerEditor"); }},
        {"print-routes",
         [](SeededScope&, AppRouter& router) { showList(router, "/settings/print-routes", "route-"); }},
        {"route-editor",
         [](SeededScope&, AppRouter& router) { openEditor(router, "route-", "routeEditor"); }},
        {"receipt-design",
         [](SeededScope&, AppRouter& router) {
             router.go(QStringLiteral("/settings/receipt-design"));
             EXPECT_TRUE(
                 waitUntil([&] { return findVisible(router.parent(), QStringLiteral("design-layout")); }));
         }},
        {"receipt-design-options",
         [](SeededScope&, AppRouter& router) {
             // Only switches the tab, so the design page of the shot before must still be open.
             clickKey(router.parent(), QStringLiteral("design-tab-options"));
             EXPECT_TRUE(
                 waitUntil([&] { return findVisible(router.parent(), QStringLiteral("design-options")); }));
         }},
        {"receipt-design-text",
         [](SeededScope&, AppRouter& router) {
             // The options tab was left open, and the key for adding a text is on the layout tab.
             clickKey(router.parent(), QStringLiteral("design-tab-layout"));
             clickKey(router.parent(), QStringLiteral("design-add-text"));
             EXPECT_TRUE(
                 waitUntil([&] { return findVisible(router.parent(), QStringLiteral("designTextEditor")); }));
         }},
        {"print-preview",
         [](SeededScope& scope, AppRouter& router) {
             addPreviewOutput(scope);
             // Detached, as the dialog stays up until it is closed; the loop over the shots
             // dismisses it before the next arrangement.
             detachTask(showPreviewDialog(router.shell(),
                                          scope.container().read(printingServicesProvider).previews()));
         }},
        {"backup-panel",
         [](SeededScope& scope, AppRouter& router) {
             // Also the page for the sound and log panels after it, which do not navigate
             // themselves.
             router.go(QStringLiteral("/settings"));
             (void)awaitTask(scope.container().read(backupServiceProvider).createBackup());
             openBackupDialog(router.shell(), BackupServices::from(scope.container()));
         }},
        {"sound-panel",
         [](SeededScope& scope, AppRouter& router) {
             openSoundSettings(router.shell(), SoundServices::from(scope.container()));
         }},
        {"logs-panel",
         [](SeededScope&, AppRouter& router) { clickKey(router.shell(), QStringLiteral("settings-logs")); }},
        {"reports-overview", [](SeededScope&, AppRouter& router) { router.go(QStringLiteral("/reports")); }},
        {"reports-day", showDayWithAClose},
        {"open-day-dialog",
         dayFlow("openDayDialog", [](QWidget* shell, DayServices day) { return openDayDialog(shell, day); })},
        {"day-open-elsewhere", dayOpenedElsewhere},
        {"cash-movement-dialog",
         [](SeededScope& scope, AppRouter& router) {
             // Answers the question that the shot before left open; the movement dialog then
             // starts over a free shell.
             clickKey(router.parent(), QStringLiteral("day-open-elsewhere-no"));
             dayFlow("cashMovementDialog", [](QWidget* shell, DayServices day) {
                 return cashMovementDialog(shell, day, QStringLiteral("OUT"));
             })(scope, router);
         }},
        {"close-day-dialog", closeDayWithACount},
        {"z-report-detail",
         [](SeededScope&, AppRouter& router) {
             // The row comes from the close made in `showDayWithAClose`, and the day-end tab has
             // been in view since then.
             clickKey(router.parent(), QStringLiteral("z-1"));
             EXPECT_TRUE(waitUntil(
                 [&router] { return findVisible(router.parent(), QStringLiteral("zReportDetail")); }));
         }},
        {"reports-sales",
         [](SeededScope&, AppRouter& router) {
             // The earlier shots left the reports on the day-end tab, so the sales tab is chosen
             // explicitly.
             router.go(QStringLiteral("/reports"));
             clickKey(router.parent(), QStringLiteral("tab-ReportsTab.sales"));
             EXPECT_TRUE(
                 waitUntil([&router] { return findVisible(router.parent(), QStringLiteral("export-pdf")); }));
         }},
        {"finance",
         [](SeededScope&, AppRouter& router) {
             router.go(QStringLiteral("/finance"));
             EXPECT_TRUE(waitUntil(
                 [&router] { return findVisible(router.parent(), QStringLiteral("finance-strip")); }));
         }},
        {"invoice-form",
         [](SeededScope&, AppRouter& router) {
             // The add button follows the tab in view: on the tab that finance opens with, it
             // brings up the invoice form.
             clickKey(router.parent(), QStringLiteral("listAddButton"));
             EXPECT_TRUE(waitUntil(
                 [&router] { return findVisible(router.parent(), QStringLiteral("invoiceForm")); }));
         }},
        {"expense-form",
         [](SeededScope&, AppRouter& router) {
             // Leaves the page and comes back, so the invoice form is not in the way, then changes
             // the tab first, because the same add button now has to open the expense form.
             router.go(QStringLiteral("/reports"));
             router.go(QStringLiteral("/finance"));
             clickKey(router.parent(), QStringLiteral("finance-tabs-FinanceTab.expenses"));
             clickKey(router.parent(), QStringLiteral("listAddButton"));
             EXPECT_TRUE(waitUntil(
                 [&router] { return findVisible(router.parent(), QStringLiteral("expenseForm")); }));
         }},
        {"update-panel",
         [](SeededScope& scope, AppRouter& router) {
             // Written by hand, so the panel can be drawn without asking an update server.
             const AppUpdate update{
                 QStringLiteral("1.2.0"),       12, QStringLiteral("https://updates.example.com/setup"),
                 QString(64, QLatin1Char('a')), 0,  QStringLiteral("Faster receipts.")};
             detachTask(showUpdateDialog(router.shell(), UpdateServices::from(scope.container()), update));
         }},
        {"order",
         [](SeededScope& scope, AppRouter& router) {
             // The lines made here serve the shots below: the item actions, for one, are opened
             // from the Ayran line.
             router.go(QStringLiteral("/sales"));
             for (const char* product : {"product-Ayran", "product-Kola", "product-Ayran"})
                 orderShot(product, "orderScreen")(scope, router);
             // `orderShot` only waits for the screen, which is in view from the start, so the
             // arrival of a line has to be awaited separately.
             EXPECT_TRUE(
                 waitUntil([&] { return findVisible(router.parent(), QStringLiteral("line-Kola")); }));
         }},
        {"order-options", orderShot("product-Adana Kebap", "productOptionsDialog")},
        {"order-item-actions", orderShot("line-Ayran", "itemActionsDialog")},
        {"order-discount", orderShot("order-discount", "discountDialog")},
        {"order-delivery", orderShot("order-delivery", "deliveryDialog")},
        {"order-sheet",
         [](SeededScope& scope, AppRouter& router) {
             // One pixel under the 960 breakpoint, where the cart is reached through its own key.
             // The window must have settled in the narrow layout before that key is looked for.
             qobject_cast<QWidget*>(router.parent())->window()->resize(959, 800);
             UiTestWindow::settle();
             orderShot("open-cart", "orderSheet")(scope, router);
         }},
        {"floor", showFloor},
        {"floor-takeaway", orderShot("section-tab-takeaway", "takeaway-grid")},
        {"move-table-picker", tableAction("moveTable", "table-picker")},
        {"ticket-history", tableAction("ticketHistory", "ticket-history")},
        {"sections-tables", settingsPage("/settings/tables")},
        {"table-editor", orderShot("new-table", "table-editor")},
        {"bulk-tables", orderShot("tables-bulk", "bulk-tables-editor")},
        {"reservations",
         [](SeededScope& scope, AppRouter& router) {
             // One booking for today on B-02, a table that the floor shots leave free.
             ReservationInput booking;
             booking.customerName = QStringLiteral("Ada Yılmaz");
             booking.phone = QStringLiteral("0555 111 22 33");
             booking.guests = 4;
             booking.startsAtMs = defaultReservationStart(QDate::currentDate(), QDateTime::currentDateTime())
                                      .toMSecsSinceEpoch();
             // Gives an empty id if the seeded branch has no such table.
             booking.tableId = awaitTask(scope.database().queryValue(QStringLiteral(
                                             "SELECT id FROM dining_tables WHERE name = 'B-02'")))
                                   .toText();
             (void)awaitTask(scope.container().read(reservationRepositoryProvider).saveReservation(booking));
             // Opened after the booking is stored, so the page loads with it.
             router.go(QStringLiteral("/tables/reservations"));
             EXPECT_TRUE(waitUntil(
                 [&router] { return findVisible(router.parent(), QStringLiteral("new-reservation")); }));
         }},
        {"reservation-dialog", orderShot("new-reservation", "reservation-editor")},
        {"incoming-calls", ringThreeCalls},
        {"integrations", integrationsShot(cloud)},
        {"integration-editor",
         [](SeededScope&, AppRouter& router) { openEditor(router, "integration-p1", "integrationDialog"); }},
        {"online", [](SeededScope&, AppRouter& router) { router.go(QStringLiteral("/online")); }},
        {"floor-online", showFloorWithOnlineOrders},
        {"checkout", paymentShots::checkout()},
        {"split-bill", paymentShots::splitBill()},
        {"customers", paymentShots::customersPage()},
        {"customer-account", paymentShots::accountPage()},
        {"collect-dialog", paymentShots::collect()},
        {"customer-form", paymentShots::customerForm()},
        {"customer-picker", paymentShots::picker()},
    };
    // Two themes and two languages make four passes, each with six widths: 24 pictures for each
    // screen.
    for (const char* theme : {"light", "dark"}) {
        for (const char* language : {"tr", "en"}) {
            // Lives for one pass only, so orders, days and settings of one pass never show up in
            // the next. Declared before the view, which uses its container until it is destroyed.
            SeededScope scope;
            // Theme and language are stored before the view is built, so the first drawing already
            // uses them.
            scope.prefs().setString(QStringLiteral("device.themeMode"), QString::fromLatin1(theme));
            scope.prefs().setString(QStringLiteral("device.language"), QString::fromLatin1(language));
            // A picture taken during a transition would differ from run to run.
            setAnimationsEnabled(false);
            AppView view(scope.container());
            installAppNavigation(scope.container(), view);
            view.resize(1280, 800);
            view.show();
            AppRouter* router = AppRouter::of(view.pageArea());
            UiTestWindow::settle();
            // Fails when the pinned font setup did not take effect, before pictures in a wrong
            // font are compared or kept.
            EXPECT_EQ(QFontInfo(view.font()).family(), QStringLiteral("Inter"));
            for (const Shot& shot : shots) {
                // Each picture shows one side panel at most.
                for (AppDialog* dialog : view.findChildren<AppDialog*>())
                    dialog->dismiss();
                // The dismissed dialogs need a turn of the event loop to go; without it the next
                // arrangement could still find their widgets.
                UiTestWindow::settle();
                // A failed assertion inside comes back here as a normal return, so the later shots
                // are still tried.
                shot.arrange(scope, *router);
                // BREVANO_SCREENSHOTS_ONLY=checkout,reports-sales draws only those screens (each
                // is still arranged, as the later ones may build on it).
                if (!only.isEmpty() && !only.contains(QLatin1String(shot.screen)))
                    continue;
                for (int width : widths) {
                    SCOPED_TRACE(testing::Message()
                                 << shot.screen << " " << theme << " " << language << " " << width);
                    // The height stays at 800 throughout; only the width decides the layout under
                    // test.
                    view.resize(width, 800);
                    UiTestWindow::settle();
                    // There is no shell on the login page, hence no rail to check there.
                    if (AppShell* shell = router->shell()) {
                        // The rail must appear exactly from `railFrom` on: a width one below it
                        // has none.
                        EXPECT_EQ(shell->hasRail(), width >= AppShell::railFrom);
                    }
                    const QImage picture = view.grab().toImage();
                    // Catches content whose minimum size pushes the view wider than asked. As an
                    // assertion in the test body, it ends the whole test.
                    ASSERT_EQ(picture.width(), width);
                    if (!folder.isEmpty()) {
                        // The dark Turkish checkout at 960, for example, becomes
                        // `checkout-dark-tr-960.png`.
                        const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                                 .arg(QLatin1String(shot.screen), QLatin1String(theme),
                                                      QLatin1String(language))
                                                 .arg(width);
                        EXPECT_TRUE(picture.save(QDir(folder).filePath(name)));
                        // The gallery's sample list sits below the fold: kept on its own too.
                        if (QWidget* list = view.findChild<QWidget*>(QStringLiteral("sampleList"))) {
                            // Drawn from the list widget itself, so the part outside the visible
                            // area is included.
                            EXPECT_TRUE(
                                list->grab().save(QDir(folder).filePath(QStringLiteral("list-") + name)));
                        }
                    }
                }
            }
        }
    }
}

// Takes the wizard through its four steps in each theme and language, always forward from the step
// drawn last, with a new scope for each pass. Six widths and four passes make 96 pictures in all.
TEST(ScreenshotsTest, SetupWizardStepsAtEveryBreakpointInBothThemesAndLanguages)
{
    ASSERT_TRUE(fontsPinned);
    const QString folder = qEnvironmentVariable("BREVANO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // Each step is reached by the wizard's own buttons.
    const std::pair<const char*, QStringList> steps[] = {
        {"setup-language", {}},
        {"setup-role", {QStringLiteral("setup-next")}},
        {"setup-start",
         {QStringLiteral("setup-role-HUB"), QStringLiteral("setup-next"), QStringLiteral("setup-demo-yes")}},
        {"setup-pair",
         {QStringLiteral("setup-back"), QStringLiteral("setup-role-TERMINAL"), QStringLiteral("setup-next")}},
    };
    for (const char* theme : {"light", "dark"}) {
        for (const char* language : {"tr", "en"}) {
            // Unlike the other test, asks for a scope that is not set up, so the wizard opens by
            // itself without a sign-in or a navigation.
            SeededScope scope(false);
            // Stored before the view is built, so the first step is already drawn in this theme
            // and language.
            scope.prefs().setString(QStringLiteral("device.themeMode"), QString::fromLatin1(theme));
            scope.prefs().setString(QStringLiteral("device.language"), QString::fromLatin1(language));
            setAnimationsEnabled(false);
            AppView view(scope.container());
            installAppNavigation(scope.container(), view);
            view.resize(1280, 800);
            view.show();
            UiTestWindow::settle();
            // The order must be kept: the pairing step, for instance, begins by going back from
            // the start step of the hub before it chooses the other role.
            for (const auto& [screen, keys] : steps) {
                // The keys continue from the previous step's screen. The language step has none,
                // as the wizard opens on it.
                for (const QString& key : keys)
                    clickKey(&view, key);
                // Ends at 1280, so the keys of the next step are clicked in the widest layout.
                for (int width : widths) {
                    SCOPED_TRACE(testing::Message()
                                 << screen << " " << theme << " " << language << " " << width);
                    view.resize(width, 800);
                    UiTestWindow::settle();
                    const QImage picture = view.grab().toImage();
                    // A step that cannot shrink to the width asked for shows up here as a wider
                    // picture.
                    ASSERT_EQ(picture.width(), width);
                    if (!folder.isEmpty()) {
                        const QString name =
                            QStringLiteral("%1-%2-%3-%4.png")
                                .arg(QLatin1String(screen), QLatin1String(theme), QLatin1String(language))
                                .arg(width);
                        EXPECT_TRUE(picture.save(QDir(folder).filePath(name)));
                    }
                }
            }
        }
    }
}
