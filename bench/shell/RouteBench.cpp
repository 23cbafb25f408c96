// A route change to a painted page, and a search keystroke over a list of 10 000 rows, each
// against painting an empty page of the same size in the same run (offscreen, 1280 x 800). The
// list builds the rows of the shown page only, whatever the number of items.
//   build/bench/shell/route_bench
#include "../support/BenchGoals.h"
#include "../support/ScreenBenchFixture.h"
#include "data/AppDatabase.h"
#include "shell/RootProviders.h"
#include "shell/root/AppPages.h"
#include "shell/root/AppView.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SearchField.h"
#include "support/AwaitTask.h"
#include "support/ManualTimers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr QSize pageSize{1280, 800};

// The median time of `rounds` runs of `step`, each ended by a synchronous paint of `view`.
double timePainted(int rounds, QWidget& view, const std::function<void(int round)>& step)
{
    std::vector<double> millis;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        step(round);
        view.repaint();
        millis.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(millis.begin(), millis.end());
    return millis[millis.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    ScreenBenchProcess process(argc, argv);
    constexpr int rounds = 41;

    // The yardstick: painting an empty page of the same size.
    QWidget empty;
    empty.setAutoFillBackground(true);
    empty.resize(pageSize);
    empty.show();
    settle();
    const double emptyMs = timePainted(rounds, empty, [](int) {});

    // A signed-in scope over a seeded branch.
    double routeMs = 0;
    {
        ScreenBenchBranch branch({.seed = BranchSeed::all});
        ProviderContainer& container = branch.container;
        AppView view(container);
        view.resize(pageSize);
        installAppNavigation(container, view);
        view.show();
        branch.signInManager();
        settle();
        AppRouter* router = AppRouter::of(view.pageArea());
        const QString routes[] = {QStringLiteral("/settings/design"), QStringLiteral("/reports")};
        routeMs = timePainted(rounds, view, [&](int round) {
            router->go(routes[round % 2]);
            settle(); // the previous page goes, the new one shows
        });
    }

    // A list of 10 000 rows; each keystroke changes the query, reported at once.
    ManualTimers timers;
    QWidget window;
    window.resize(pageSize);
    ListPageOptions options;
    options.title = QStringLiteral("Products");
    options.addLabel = QStringLiteral("New Product");
    options.timers = timers.factory();
    auto* page = new ListPage(std::move(options), &window);
    page->resize(pageSize);
    ListPageItems<QString> items(
        page, [](const QString& name) { return name; },
        [](const QString& name, QWidget* parent) { return new QLabel(name, parent); });
    QList<QString> names;
    for (int i = 1; i <= 10000; ++i)
        names.append(QStringLiteral("Product %1").arg(i));
    items.setItems(names);
    window.show();
    settle();
    page->searchField()->open();
    settle();
    QLineEdit* input = page->searchField()->input();
    int mostRowsBuilt = 0;
    const double searchMs = timePainted(rounds, window, [&](int round) {
        if (round % 2 == 0)
            QTest::keyClick(input, Qt::Key_7);
        else
            QTest::keyClick(input, Qt::Key_Backspace);
        timers.firePending();
        settle();
        mostRowsBuilt = std::max(mostRowsBuilt, page->builtRowCount());
    });

    std::printf("offscreen, %d x %d, median of %d rounds each, side by side:\n", pageSize.width(),
                pageSize.height(), rounds);
    std::printf("  painting an empty page                      %7.2f ms\n", emptyMs);
    std::printf("  route change to a painted page              %7.2f ms  (%.1fx)\n", routeMs,
                routeMs / emptyMs);
    std::printf("  search keystroke over 10000 rows, painted   %7.2f ms  (%.1fx)\n", searchMs,
                searchMs / emptyMs);
    std::printf("  rows built for the shown page at most: %d of 10000\n", mostRowsBuilt);
    reportResult(benchGoals::routeChange, routeMs, emptyMs, "ms");
    return mostRowsBuilt <= ListPageModel::defaultPageSize ? 0 : 1;
}
