// The floor inside the whole application: a tile opens the order screen of the very ticket it
// shows, and that screen's moves offer every table but its own.
#include "pos/TicketService.h"
#include "pos/ui/OrderScreen.h"
#include "shell/providers/PosProviders.h"
#include "shell/root/AppPages.h"
#include "shell/root/AppView.h"
#include "shell/ui/Animations.h"
#include "shell/ui/AppRouter.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QAction>
#include <QStackedWidget>

namespace {

TEST(FloorNavigationTest, ATileOpensTheTicketItShowsAndItsMovesLeaveItsOwnTableOut)
{
    SeededScope scope;
    // Switched off before the view is built, so nothing is caught halfway through a transition.
    setAnimationsEnabled(false);
    AppView view(scope.container());
    view.resize(1280, 800);
    installAppNavigation(scope.container(), view);
    view.show();
    AppRouter* router = AppRouter::of(view.pageArea());
    scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/tables"); }));

    const QString table = awaitTask(scope.database().queryValue(
                                        QStringLiteral("SELECT id FROM dining_tables WHERE name = 'M-01'")))
                              .toText();
    TicketService& tickets = scope.container().read(ticketServiceProvider);
    // The ticket is opened through the service while the floor is already on show, and its id is
    // kept to compare with the one the order screen reports.
    const QString shown = awaitTask(tickets.openTicket(TicketType::dineIn, std::nullopt, 2, table)).value();
    ASSERT_TRUE(waitUntil([&] { return findVisible(&view, QStringLiteral("table-M-01")) != nullptr; }));
    clickKey(&view, QStringLiteral("table-M-01"));
    OrderScreen* order = nullptr;
    // Waits for the snapshot as well as for visibility, because the screen can appear before its
    // ticket has loaded.
    ASSERT_TRUE(waitUntil([&] {
        order = view.findChild<OrderScreen*>();
        return order && order->isVisible() && order->snapshot();
    }));
    EXPECT_EQ(order->ticketId(), std::optional<QString>(shown));

    auto* move = view.findChild<QAction*>(QStringLiteral("action-moveTable"));
    ASSERT_TRUE(move);
    move->trigger();
    ASSERT_TRUE(waitUntil([&] { return findVisible(&view, QStringLiteral("pick-M-02")) != nullptr; }));
    // Checked only after M-02 has appeared; before that, a missing M-01 could just mean that the
    // picker was not filled yet.
    EXPECT_FALSE(findVisible(&view, QStringLiteral("pick-M-01")));
    // Answers the picker, so its dialog is not left open when the view is destroyed.
    clickKey(&view, QStringLiteral("table-picker-cancel"));
}

} // namespace
