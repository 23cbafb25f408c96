/*
 * Drives the reports screen through its tabs, from permissions to the end of day page and a stored
 * Z report. Tests sign in first, since the tabs depend on the member, and then show the screen or
 * go on to the day page. Data is written by the repositories or by plain SQL, and the page has to
 * pick it up from the database. Checks on loaded data therefore wait until the text or widget
 * appears.
 */
#include "reports/ui/ReportsScreen.h"

#include "core/DeviceIdentity.h"
#include "core/money/MoneyFormatter.h"
#include "payments/WorkPeriodRepository.h"
#include "payments/ui/DayFixture.h"
#include "reports/ui/DayPage.h"
#include "reports/ui/ReportTabBar.h"
#include "reports/ui/ResponsiveRow.h"
#include "shell/AppLocalizations.h"
#include "sync/SettingsStore.h"

namespace {

class ReportsScreenTest : public DayFixture
{
protected:
    // Puts nothing in place of the base fixture's SetUp, so each test signs in for itself. The tab
    // test needs a start with nobody signed in.
    void SetUp() override {}
    ReportsScreen* show(int width = 1280)
    {
        m_window.resize(width, 800);
        auto* screen = new ReportsScreen(ReportsServices::from(container()), &m_window);
        screen->resize(m_window.size());
        screen->show();
        UiTestWindow::settle();
        return screen;
    }
    // Goes to the tab by a click, as a user would, and returns once the page holds a day and shows
    // its status. Callers can then read the labels without waiting.
    DayPage* showDayPage(int width = 1280)
    {
        ReportsScreen* screen = show(width);
        clickKey(&m_window, QStringLiteral("tab-ReportsTab.dayEnd"));
        auto* page = screen->findChild<DayPage*>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(waitUntil(
            [page] { return page->day().has_value() && findVisible(page, QStringLiteral("day-status")); }));
        return page;
    }
    // Waits until the page shows `text` under `key`.
    bool shows(const QString& key, const QString& text)
    {
        return waitUntil([&] { return visibleText(&m_window, key) == text; });
    }
    // Formats with the window's own locale, so the expected text follows the screen's language.
    QString money(qint64 minor)
    {
        return MoneyFormatter::forLocale(AppLocalizations::of(&m_window).locale()).formatMoney(Money(minor));
    }
};

} // namespace

TEST_F(ReportsScreenTest, TheTabsFollowTheMembersReportPermissions)
{
    struct Case
    {
        const char* name; // nobody signed in when empty
        const char* pin;
        QStringList tabs; // none: no permission
    };
    // The case with nobody signed in has to stay first, because the loop signs members in but
    // never out.
    const Case cases[] = {
        {"", "", {}},
        {"Mehmet Garson", "7485", {}},
        {"Ayşe Kasiyer", "9517", {ReportsScreen::overviewTab, ReportsScreen::dayEndTab}},
        {"Yönetici", "5860", {ReportsScreen::overviewTab, ReportsScreen::salesTab, ReportsScreen::dayEndTab}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.name)
            m_scope.signIn(QString::fromUtf8(c.name), QString::fromLatin1(c.pin));
        ReportsScreen* screen = show();
        // The notice and the tabs exclude each other: it is visible exactly when the member has no
        // tab.
        EXPECT_EQ(findVisible(&m_window, QStringLiteral("noPermissionView")) != nullptr, c.tabs.isEmpty());
        for (const QString& tab :
             {ReportsScreen::overviewTab, ReportsScreen::salesTab, ReportsScreen::dayEndTab})
            EXPECT_EQ(findVisible(&m_window, QStringLiteral("tab-") + tab) != nullptr, c.tabs.contains(tab))
                << tab.toStdString();
        // A sales report chosen by someone who may not see it shows the overview.
        if (!c.tabs.isEmpty()) {
            screen->selectTab(ReportsScreen::salesTab);
            EXPECT_EQ(screen->shownTab(), c.tabs.contains(ReportsScreen::salesTab)
                                              ? ReportsScreen::salesTab
                                              : ReportsScreen::overviewTab);
        }
        // The next case looks up widgets by the same keys in the same window, so a screen left
        // behind could answer in place of the new one.
        delete screen;
    }
}

TEST_F(ReportsScreenTest, TheDashboardLeadsToTheEndOfDayTab)
{
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    ReportsScreen* screen = show();
    EXPECT_EQ(screen->shownTab(), ReportsScreen::overviewTab);
    clickKey(&m_window, QStringLiteral("dashboard-day-end"));
    // The selected tab, the page on view and the mark in the tab bar must agree, although the
    // change came from a button on the dashboard and not from the bar.
    EXPECT_EQ(screen->selectedTab(), ReportsScreen::dayEndTab);
    EXPECT_TRUE(waitUntil([this] { return findVisible(&m_window, QStringLiteral("dayPage")) != nullptr; }));
    EXPECT_EQ(findVisible<ReportTabBar>(&m_window, QStringLiteral("reportTabBar"))->selected(),
              ReportsScreen::dayEndTab);
}

TEST_F(ReportsScreenTest, TheDayPageFollowsTheDayAsOtherDevicesChangeIt)
{
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    DayPage* page = showDayPage();
    EXPECT_EQ(visibleText(page, QStringLiteral("day-status")), QStringLiteral("Day not opened"));
    EXPECT_EQ(visibleText(page, QStringLiteral("day-last-close")), QStringLiteral("No Z report taken yet"));
    EXPECT_TRUE(findVisible(page, QStringLiteral("day-open")));
    EXPECT_TRUE(findVisible(page, QStringLiteral("zReportsEmpty")));

    // Written by the services, as a payment or a movement arriving from another device would be.
    ASSERT_TRUE(
        awaitTask(days().addCashMovement(Money(5000), std::nullopt, QStringLiteral("OUT"), userId())).ok());
    // No separate step opens the day or enters opening cash. After the two writes the page reports
    // an open day, and the drawer should hold 12000 - 5000 = 7000.
    cashSale(12000);
    EXPECT_TRUE(shows(QStringLiteral("expected-cash"), money(12000 - 5000)));
    // Only the start of the text is compared, as the rest depends on when the test runs.
    EXPECT_TRUE(
        visibleText(page, QStringLiteral("day-status")).startsWith(QStringLiteral("Day open since ")));
    EXPECT_FALSE(findVisible(page, QStringLiteral("day-open")));
    // The movement is an outgoing one, so it is shown with a minus sign (U+2212, not a hyphen) and
    // a space before the amount.
    EXPECT_EQ(visibleText(page, QStringLiteral("day-movement")), QStringLiteral("\u2212 ") + money(5000));

    // The sale of 12000 was closed, so the warning counts this one ticket alone.
    openTicket(800);
    EXPECT_TRUE(shows(QStringLiteral("open-tickets-warning"),
                      QStringLiteral("1 open tickets; close them before ending the day.")));
}

TEST_F(ReportsScreenTest, TheDrawerAndSalesStandSideBySideFrom960)
{
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    DayPage* page = showDayPage();
    // The widths go up past the limit and then down to 700, so the row must also return to
    // stacking. The page itself is resized, since its own width decides and not the window's.
    for (const int width : {959, 960, 1280, 700}) {
        SCOPED_TRACE(width);
        page->resize(width, 700);
        UiTestWindow::settle();
        auto* row = page->findChild<ResponsiveRow*>();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->isRow(), width >= 960);
    }
}

TEST_F(ReportsScreenTest, AZReportIsReadBackFromItsStoredRecordWithWhatArrivedLate)
{
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    // A stored record as an earlier close wrote it: counted short, with rows that came late.
    const QString record = QStringLiteral(
        R"({"zNo":7,"from":1700000000000,"to":1700086400000,"openedBy":"Yönetici","closedBy":"Ayşe Kasiyer",)"
        R"("revenue":45000,"tickets":3,"guests":5,"average":15000,"discount":0,"gift":0,)"
        R"("payments":[{"name":"Nakit","kind":"CASH","amount":45000}],"collections":[],)"
        R"("adjustments":{"VOID":{"count":1,"amount":2000}},)"
        R"("cash":{"opening":10000,"sales":45000,"collections":0,"in":0,"out":0,"expected":55000,)"
        R"("counted":54000,"difference":-1000,"foreignStore":0},"movements":[],)"
        R"("channels":{"takeaway":{"tickets":1,"revenue":15000},"dineIn":{"tickets":2,"revenue":30000}},)"
        R"("platforms":[],"foreignCash":{},"late":{"tickets":1,"revenue":15000,"payments":15000,"collections":0}})");
    // The inserted rows carry this device's branch and device ids, like rows it would have written
    // itself.
    const DeviceIdentity& device = container().read(deviceIdentityProvider);
    // The row goes in by SQL and not by closing a day, so the page has to show the stored text as
    // it stands. The record's own figures fit together: 10000 + 45000 = 55000 was expected and
    // 54000 counted, a difference of -1000.
    awaitTask(m_scope.database().execute(
        QStringLiteral(
            "INSERT INTO work_periods (id, branch_id, created_at, updated_at, hlc, origin_device_id, "
            "opened_at, closed_at, opened_by, closed_by, z_no, totals_json) VALUES (?, ?, 1700000000000, "
            "1700086400000, '', ?, 1700000000000, 1700086400000, ?, ?, 7, ?)"),
        {QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-000000000007"), device.branchId, device.deviceId, userId(),
         userId(), record}));

    DayPage* page = showDayPage();
    // The list entry's key ends in the period's z_no, here 7.
    ASSERT_TRUE(waitUntil([page] { return findVisible(page, QStringLiteral("z-7")) != nullptr; }));
    clickKey(page, QStringLiteral("z-7"));
    ASSERT_TRUE(
        waitUntil([this] { return findVisible(&m_window, QStringLiteral("zReportDetail")) != nullptr; }));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("z-detail-late")));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("z-detail-difference")), money(-1000));
    // The channel rows are looked up by their text. findChildren returns the labels in child
    // order, so their positions in this list can be compared, and hidden labels are left out.
    QStringList labels;
    for (QLabel* label : findVisible(&m_window, QStringLiteral("zReportDetail"))->findChildren<QLabel*>())
        if (label->isVisible())
            labels.append(label->text());
    // The channels keep their fixed order whatever the stored order; "Void" is the correction.
    const qsizetype dineIn = labels.indexOf(QStringLiteral("Dine-in (2)"));
    const qsizetype takeaway = labels.indexOf(QStringLiteral("Takeaway (1)"));
    // indexOf gives -1 for a missing text. Without this check a missing "Dine-in" row would still
    // let the comparison below pass.
    EXPECT_GE(dineIn, 0);
    EXPECT_GT(takeaway, dineIn);
    EXPECT_TRUE(labels.contains(QStringLiteral("Void (1)")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Counted cash")));

    // Printing without a bill printer says so; with one, a Z_REPORT job names the period.
    clickKey(&m_window, QStringLiteral("z-detail-print"));
    EXPECT_EQ(notice(), QStringLiteral("No bill printer selected (Settings → Printers)"));
    // The job needs both a printer row and the setting below that points to its id.
    awaitTask(m_scope.database().execute(
        QStringLiteral(
            "INSERT INTO printers (id, branch_id, created_at, updated_at, hlc, origin_device_id, name, "
            "connection, address) VALUES ('p1', ?, 0, 0, '', ?, 'Kasa', 'NETWORK', '127.0.0.1:9')"),
        {device.branchId, device.deviceId}));
    awaitTask(container()
                  .read(settingsStoreProvider)
                  .setSetting(QStringLiteral("print.receipt_printer_id"), QStringLiteral("p1")));
    clickKey(&m_window, QStringLiteral("z-detail-print"));
    // No snack bar may be up at first, or the earlier notice may still be showing, so the wait
    // tests for null and then for the exact text.
    EXPECT_TRUE(waitUntil([this] {
        return SnackBar::current(&m_window) &&
               SnackBar::current(&m_window)->message() == QStringLiteral("Z report sent to printer");
    }));
    // The single job also shows that the first press, made without a printer, stored nothing. The
    // payload must contain the id of the period inserted above.
    EXPECT_EQ(m_scope.count(QStringLiteral(
                  "SELECT COUNT(*) FROM print_jobs WHERE kind = 'Z_REPORT' AND printer_id = 'p1' "
                  "AND payload_json LIKE '%0190a1b2-c3d4-7e5f-8a9b-000000000007%'")),
              1);
}
