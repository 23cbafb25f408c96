// The reports' overview over a year of 120 000 tickets ending today: opening the dashboard until
// every figure has arrived and it is painted (today against yesterday, the hourly chart, the
// payment ring, the top sellers, the open tickets), against today's sales summary computed alone
// on the database worker. The two take turns round by round. Offscreen, 1280 x 800, the heap,
// style and fonts as the program sets them.
//   build/bench/reports/dashboard_bench
#include "../support/BenchGoals.h"
#include "../support/RunTask.h"
#include "../support/ScreenBenchFixture.h"
#include "YearOfSales.h"
#include "data/AppDatabase.h"
#include "payments/WorkPeriodRepository.h"
#include "reports/ReportRange.h"
#include "reports/ui/ReportsDashboard.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/PaymentsProviders.h"
#include "support/AwaitTask.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr QSize pageSize{1280, 800};
constexpr int rounds = 11;

} // namespace

int main(int argc, char** argv)
{
    ScreenBenchProcess process(argc, argv);
    // The year's rows name this device and branch.
    ScreenBenchBranch branch({.identity = {QStringLiteral("d1"), QStringLiteral("b1")}});
    ProviderContainer& container = branch.container;
    const std::shared_ptr<AppDatabase>& database = branch.database;
    const SummaryRange today = dayRangeOf(QDateTime::currentMSecsSinceEpoch());
    awaitTask(database->transaction([&today](Connection& c) {
        seedYearOfSales(c, today.to - 365 * yearOfSales::dayMs);
        return 0;
    }));

    WorkPeriodRepository& days = container.read(workPeriodRepositoryProvider);

    QWidget& window = branch.showWindow(pageSize);

    std::vector<double> alone;
    std::vector<double> opened;
    // The floor: the two days the page compares read one after the other, and the complete page
    // painted again as it stands, every widget and chart into an image (the bare cost of its
    // pixels; the page's own paint is what the event loop paints once it is shown).
    std::vector<double> twoDays;
    std::vector<double> repainted;
    QPixmap canvas(window.size()); // made once, as the window's backing store is
    const SummaryRange yesterday = dayRangeOf(today.from - yearOfSales::dayMs / 2);
    qint64 tickets = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            QElapsedTimer timer;
            timer.start();
            tickets = runTask(days.loadSalesSummary(today)).tickets;
            alone.push_back(elapsedMs(timer));
        }
        settle();
        {
            QElapsedTimer timer;
            timer.start();
            runTask(days.loadSalesSummary(today));
            runTask(days.loadSalesSummary(yesterday));
            twoDays.push_back(elapsedMs(timer));
        }
        settle();
        {
            QElapsedTimer timer;
            timer.start();
            auto* dashboard = new ReportsDashboard(DashboardServices::from(container), {}, &window);
            dashboard->resize(pageSize);
            dashboard->show();
            waitClosely([dashboard] { return dashboard->isComplete(); }, "the dashboard did not load");
            layOutAndPaintPending();
            opened.push_back(elapsedMs(timer));
            QElapsedTimer paint;
            paint.start();
            window.render(&canvas);
            repainted.push_back(elapsedMs(paint));
            delete dashboard;
            settle();
        }
    }

    const double aloneMs = median(alone);
    const double openMs = median(opened);
    std::printf("a year of %d tickets, %lld of them today, offscreen %d x %d, median of %d rounds:\n",
                yearOfSales::ticketCount, qlonglong(tickets), pageSize.width(), pageSize.height(), rounds);
    std::printf("  today's sales summary alone            %8.2f ms\n", aloneMs);
    std::printf("  dashboard opened and painted           %8.2f ms  (%.2fx)\n", openMs, openMs / aloneMs);
    const double twoDaysMs = median(twoDays);
    const double repaintMs = median(repainted);
    std::printf("  floor: today's and yesterday's summaries %8.2f ms, the page repainted %8.2f ms  (%.2fx)\n",
                twoDaysMs, repaintMs, (twoDaysMs + repaintMs) / aloneMs);
    reportResult(benchGoals::dashboardOpen, openMs, aloneMs, "ms");
    reportResult(benchGoals::dashboardFloor, twoDaysMs + repaintMs, aloneMs, "ms");
    return 0;
}
