// The floor's online-orders panel: which orders it lists and counts as it follows the stored
// orders, which cards it keeps, where its taps lead, and when the floor shows it.
#include "channels/ui/OnlineOrdersPanel.h"

#include "channels/OnlineOrderFixture.h"
#include "channels/ui/OnlineOrderCard.h"
#include "pos/ui/TablesScreen.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FloorPanels.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QPushButton>

namespace {

// Puts the panel over the fixture's order repository. Orders are injected or changed at the test's
// source, pass() brings the change into the store, and the panel is expected to follow without
// being told.
class OnlineOrdersPanelTest : public OnlineOrderFixture
{
protected:
    OnlineOrdersPanel* panel(QWidget* parent)
    {
        OnlineOrdersPanelServices services;
        services.orders = m_repository.get();
        // Opening an order is only recorded, so a tap can be checked without a further screen.
        services.openOrder = [this](QWidget*, const QString& orderId) { opened.append(orderId); };
        return new OnlineOrdersPanel(std::move(services), parent);
    }
    // Ids come in card order, so comparing them checks the sorting as well as the selection.
    static QStringList shownIds(const OnlineOrdersPanel* shown)
    {
        QStringList ids;
        for (const OnlineOrderCard* card : shown->cards())
            ids.append(card->orderId());
        return ids;
    }
    // A badge that is absent or hidden gives an empty text, which the tests read as no new orders.
    static QString badge(const OnlineOrdersPanel* shown)
    {
        const auto* label = findVisible<QLabel>(shown, QStringLiteral("online-panel-badge"));
        return label ? label->text() : QString();
    }
    // Three orders, one minute apart (newest listed first).
    void receiveThree()
    {
        for (const char* id : {"o1", "o2", "o3"}) {
            m_orders.inject(kebabOrder(QString::fromLatin1(id)));
            // Each order is taken in before the clock moves on, so the three have different times
            // and o3 is the newest.
            pass();
            m_clock->advance(60'000);
        }
    }

    QStringList opened;
};

TEST_F(OnlineOrdersPanelTest, ListsTheOrdersInPlayAndCountsTheNewOnesAsTheyChange)
{
    UiTestWindow window;
    OnlineOrdersPanel* shown = panel(&window);
    shown->resize(320, 700);
    shown->show();
    ASSERT_TRUE(waitUntil([&] { return findVisible<EmptyState>(shown, QString()) != nullptr; }));
    EXPECT_EQ(findVisible<EmptyState>(shown, QString())->title(), QStringLiteral("No orders"));
    EXPECT_EQ(badge(shown), QString());

    receiveThree();
    ASSERT_TRUE(waitUntil([&] { return shownIds(shown).size() == 3; }));
    EXPECT_EQ(shownIds(shown),
              (QStringList{QStringLiteral("o3"), QStringLiteral("o2"), QStringLiteral("o1")}));
    // All three are new at this point, so the badge equals the length of the list.
    EXPECT_EQ(badge(shown), QStringLiteral("3"));
    EXPECT_EQ(findVisible<EmptyState>(shown, QString()), nullptr);

    // An order in the kitchen stays listed but is no longer new; finished ones leave the list.
    const struct
    {
        const char* order;
        const char* status;
        QStringList listed;
        QString count;
    } steps[] = {
        {"o2",
         "ACCEPTED",
         {QStringLiteral("o3"), QStringLiteral("o2"), QStringLiteral("o1")},
         QStringLiteral("2")},
        {"o3", "REJECTED", {QStringLiteral("o2"), QStringLiteral("o1")}, QStringLiteral("1")},
        {"o1", "CANCELLED", {QStringLiteral("o2")}, QString()},
        {"o2", "DELIVERED", {}, QString()},
    };
    // The steps build on one another. The badge goes from 3 to 2 when o2 is accepted, to 1 when o3
    // is rejected and disappears when o1 is cancelled, although o2 is still listed then.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.order);
        m_orders.setStatus(QString::fromLatin1(step.order), QString::fromLatin1(step.status));
        pass();
        EXPECT_TRUE(waitUntil([&] { return shownIds(shown) == step.listed; }));
        EXPECT_EQ(badge(shown), step.count);
    }
    EXPECT_TRUE(findVisible<EmptyState>(shown, QString()));
}

TEST_F(OnlineOrdersPanelTest, KeepsTheCardsOfUnchangedOrdersAndRedrawsAChangedOne)
{
    UiTestWindow window;
    OnlineOrdersPanel* shown = panel(&window);
    shown->resize(320, 700);
    shown->show();
    receiveThree();
    ASSERT_TRUE(waitUntil([&] { return shownIds(shown).size() == 3; }));
    // Kept only to compare addresses. The panel may delete a replaced card, so these pointers must
    // not be followed after the change.
    const QList<OnlineOrderCard*> before = shown->cards();

    m_orders.setStatus(QStringLiteral("o2"), QStringLiteral("READY"));
    pass();
    // Index 1 is o2, since the list runs o3, o2, o1. Its card must be a new object, while its two
    // neighbours must be the very same ones.
    ASSERT_TRUE(waitUntil([&] { return shown->cards().at(1) != before.at(1); }));
    const QList<OnlineOrderCard*> after = shown->cards();
    EXPECT_EQ(after.at(0), before.at(0));
    EXPECT_EQ(after.at(2), before.at(2));
    bool ready = false;
    for (const QLabel* label : after.at(1)->findChildren<QLabel*>())
        ready = ready || label->text() == QStringLiteral("Ready");
    EXPECT_TRUE(ready);
}

TEST_F(OnlineOrdersPanelTest, ACardOpensItsOrderAndTheFootLeadsToEveryOrder)
{
    UiTestWindow window;
    OnlineOrdersPanel* shown = panel(&window);
    shown->resize(320, 700);
    shown->show();
    m_orders.inject(kebabOrder(QStringLiteral("o1")));
    pass();
    ASSERT_TRUE(waitUntil([&] { return shownIds(shown).size() == 1; }));
    // The click goes to the middle of the card, so the layout has to be finished first.
    UiTestWindow::settle();
    QTest::mouseClick(shown->cards().first(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("o1")});

    QStringList asked;
    // Connected before the click, because the signal is not repeated for a late listener. The
    // panel only announces the route; here nothing follows it.
    QObject::connect(shown, &OnlineOrdersPanel::navigating, [&](const QString& to) { asked.append(to); });
    clickKey(shown, QStringLiteral("online-panel-all"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("/online")});
}

// The floor places the panel through its hook, at the right of the tables, on wide windows only.
TEST(FloorSidePanelTest, TheFloorShowsThePanelFromAWindow1280Wide)
{
    SeededScope scope;
    ProviderContainer& container = scope.container();
    {
        UiTestWindow window;
        auto* screen = new TablesScreen(TablesScreenServices::from(container), &window);
        screen->resize(window.size());
        screen->show();
        UiTestWindow::settle();
        // With the hook still empty the floor must manage without a side panel.
        EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("floor-side-panel"))) << "no panel set";
    }
    // Set before the second screen is built. The lambda holds the container by reference, which
    // works because the scope is declared first and so outlives both windows.
    container.read(floorPanelsProvider).side = [&container](QWidget* parent) {
        return new OnlineOrdersPanel(OnlineOrdersPanelServices::from(container), parent);
    };
    UiTestWindow window;
    auto* layout = new QVBoxLayout(&window);
    // Without margins the screen is exactly as wide as the window, so the widths below test the
    // limit itself.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new TablesScreen(TablesScreenServices::from(container), &window);
    layout->addWidget(screen);
    // One screen goes through all three widths, so the panel must vanish one pixel below the limit
    // and come back when the window grows again.
    for (const int width : {1280, 1279, 1600}) {
        SCOPED_TRACE(width);
        window.resize(width, 800);
        UiTestWindow::settle();
        QWidget* side = findVisible(&window, QStringLiteral("floor-side-panel"));
        EXPECT_EQ(side != nullptr, width >= 1280);
        if (!side)
            continue;
        EXPECT_EQ(side->width(), 320);
        EXPECT_TRUE(findVisible(side, QStringLiteral("online-panel")));
        // Maps the panel's right edge into the window: at 1280 it must lie at 1256, which leaves
        // 24 free.
        EXPECT_EQ(side->mapTo(&window, QPoint(side->width(), 0)).x(), width - 24); // at the right
    }
}

} // namespace
