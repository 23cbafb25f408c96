/*
 * Runs the reports dashboard against the fixture's database and reads its tiles by key. Sales are
 * made before or after it is shown, so the tests cover both the first load and later updates.
 * Figures arrive asynchronously, which is why the tests wait for a value before checking what
 * depends on it.
 */
#include "reports/ui/ReportsDashboard.h"

#include "core/money/MoneyFormatter.h"
#include "payments/ui/DayFixture.h"
#include "shell/AppLocalizations.h"

namespace {

class ReportsDashboardTest : public DayFixture
{
protected:
    // The window becomes the dashboard's parent and owns it. The wait uses EXPECT because ASSERT
    // can't be used in a function that returns a value.
    ReportsDashboard* show(std::function<void()> onDayEnd = [] {})
    {
        auto* dashboard =
            new ReportsDashboard(DashboardServices::from(container()), std::move(onDayEnd), &m_window);
        dashboard->resize(1280, 800);
        dashboard->show();
        EXPECT_TRUE(
            waitUntil([this] { return findVisible(&m_window, QStringLiteral("kpi-revenue")) != nullptr; }));
        return dashboard;
    }
    QString money(qint64 minor)
    {
        return MoneyFormatter::forLocale(AppLocalizations::of(&m_window).locale()).formatMoney(Money(minor));
    }
    // Moves every closed ticket and payment a day back, as yesterday's sales.
    void makeYesterday()
    {
        for (const char* sql :
             {"UPDATE tickets SET closed_at = closed_at - 86400000, opened_at = opened_at - 86400000",
              "UPDATE payments SET created_at = created_at - 86400000"})
            awaitTask(m_scope.database().execute(QString::fromLatin1(sql)));
    }
};

} // namespace

TEST_F(ReportsDashboardTest, TodayIsComparedWithTheWholeOfYesterday)
{
    // Revenue rises from 100000 to 125000, which is +25.0%, while one ticket on each day gives
    // +0.0%. The open ticket of 4000 stays out of the revenue and has no change figure.
    cashSale(100000);
    makeYesterday();
    cashSale(125000);
    openTicket(4000);
    show();
    EXPECT_TRUE(waitUntil(
        [this] { return visibleText(&m_window, QStringLiteral("kpi-revenue-value")) == money(125000); }));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("kpi-revenue-change")), QStringLiteral("+25.0%"));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("kpi-tickets-change")), QStringLiteral("+0.0%"));
    EXPECT_TRUE(waitUntil(
        [this] { return visibleText(&m_window, QStringLiteral("kpi-open-value")) == money(4000); }));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("kpi-open-change")));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("top-Ürün")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("dashboard-payments-empty")));
}

TEST_F(ReportsDashboardTest, AQuietDayShowsNoChangesAndLeadsToTheDayClose)
{
    bool dayEnd = false;
    show([&dayEnd] { dayEnd = true; });
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("kpi-revenue-value")), money(0));
    // With no sales yesterday there is no base for a percentage, so the change is left out and not
    // shown as zero.
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("kpi-revenue-change")));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("dashboard-payments-empty")));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("dashboard-top-empty")));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("dashboard-online-summary")),
              QStringLiteral("0 online orders received · 0 rejected/cancelled"));
    clickKey(&m_window, QStringLiteral("dashboard-day-end"));
    EXPECT_TRUE(dayEnd);
}

TEST_F(ReportsDashboardTest, ASaleMadeWhileItIsOpenShowsUpInTheFiguresAndTheOpenTickets)
{
    cashSale(100000);
    makeYesterday();
    show();
    // Nothing sold today against 100000 yesterday gives -100.0%. The later sale must replace this
    // without the dashboard being built again.
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("kpi-revenue-change")), QStringLiteral("-100.0%"));
    openTicket(4000);
    EXPECT_TRUE(waitUntil(
        [this] { return visibleText(&m_window, QStringLiteral("kpi-open-value")) == money(4000); }));
    cashSale(125000);
    EXPECT_TRUE(waitUntil(
        [this] { return visibleText(&m_window, QStringLiteral("kpi-revenue-value")) == money(125000); }));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("kpi-revenue-change")), QStringLiteral("+25.0%"));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("dashboard-payments-empty")));
}
