/*
 * Exercises the order screen by clicking and typing into widgets found by key, then checks the
 * snapshot it shows, its notices and the database rows behind them. A test signs a member in and
 * builds the screen through one call; taps travel through menu tiles and dialogs to the ticket
 * service, and the changed ticket comes back later as a new snapshot, so results are waited for.
 * Leaving means deleting the screen, after which only the database can be asked. The lock tests
 * build on the same fixture and add a hub on the loopback address, which must be running and wired
 * into the container before the screen is created.
 */
#include "pos/ui/OrderScreen.h"

#include "data/tables/AuditLogsTable.h"
#include "data/tables/DiningTablesTable.h"
#include "pos/TicketEditLock.h"
#include "pos/TicketService.h"
#include "pos/ui/MenuPanel.h"
#include "shell/providers/PosProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/PaymentDialogs.h"
#include "shell/ui/ProductTile.h"
#include "shell/ui/SnackBar.h"
#include "support/ManualScheduler.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"
#include "sync/SettingsStore.h"
#include "sync/client/HubClient.h"
#include "sync/hub/HubServer.h"
#include "sync/hub/HubTestClient.h"
#include "sync/locks/RemoteTicketLockService.h"
#include "sync/locks/TicketLockTable.h"

#include <QCoroTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QVBoxLayout>

namespace {

// Holds one window, one seeded database and at most one screen per test. Sign-in happens in open()
// so that a test can choose the member. The window is declared after m_scope and therefore
// destroyed before it, taking a screen that is still open with it while the services exist.
class OrderScreenTest : public ::testing::Test
{
protected:
    // Meant to be called once per test, as each call creates a new layout for the window. It waits
    // only for loading to end, not for a snapshot: with a free table or a new quick sale there is
    // no ticket yet.
    void open(OrderScreenParams params,
              const QString& member = QStringLiteral("Yönetici"),
              const QString& pin = QStringLiteral("5860"))
    {
        m_scope.signIn(member, pin);
        // Replaced before the services are taken from the container, so the screen's lock renewals
        // run on the manual scheduler and fall due when a test advances it.
        m_scope.container().overrideWith(ticketLockSchedulerProvider, m_scheduler);
        auto* layout = new QVBoxLayout(&m_window);
        m_screen =
            new OrderScreen(OrderScreenServices::from(m_scope.container()), std::move(params), &m_window);
        layout->addWidget(m_screen);
        ASSERT_TRUE(waitUntil([&] { return !m_screen->isLoading(); }));
    }
    // Deleting the screen is what leaving amounts to. The pointer is cleared, so helpers that read
    // m_screen must not be used before another screen exists; copy the ticket id first if it is
    // needed later.
    void leave()
    {
        delete m_screen;
        m_screen = nullptr;
    }
    // The ordering by name makes this the same table on each run; the seed must contain at least
    // one that is not deleted.
    DiningTable firstTable()
    {
        return *awaitTask(m_scope.database().selectOne(
            m_scope.database().diningTables(), QStringLiteral("WHERE deleted_at IS NULL ORDER BY name")));
    }
    // Waits for the shown snapshot to hold this many ordinary lines.
    bool linesShown(int count)
    {
        return waitUntil(
            [&] { return m_screen->snapshot() && m_screen->snapshot()->normalItems().size() == count; });
    }
    // Answers at once, without waiting, so it can be one part of a larger waitUntil condition.
    bool hasLines(int count)
    {
        return m_screen->snapshot() && m_screen->snapshot()->normalItems().size() == count;
    }
    // Needs a snapshot with at least one ordinary line. Conditions therefore put hasLines(1) in
    // front and let the short-circuit protect this call.
    TicketItem onlyLine() { return m_screen->snapshot()->normalItems().constFirst(); }
    // Waits for the widget (the menu and the dialogs arrive from the database) and clicks it.
    void click(const QString& key)
    {
        // A failed wait ends this helper before clickKey could be given a key that has no visible
        // widget.
        ASSERT_TRUE(shows(key)) << key.toStdString();
        clickKey(&m_window, key);
    }
    bool shows(const QString& key)
    {
        return waitUntil([&] { return findVisible(&m_window, key) != nullptr; });
    }
    void type(const QString& key, const QString& text)
    {
        // Looks once without waiting, so the dialog holding the field has to be visible already.
        // The text goes in at the cursor and does not replace what is there, so callers clear the
        // field first when they need to.
        auto* input = findVisible<QLineEdit>(&m_window, key);
        ASSERT_TRUE(input) << key.toStdString();
        // The test library types ASCII only.
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 128;
        // Plain text goes in key by key, as from a keyboard. One letter outside ASCII, as in
        // "Döküldü", sends the whole text through insert() as a single edit.
        if (ascii)
            QTest::keyClicks(input, text);
        else
            input->insert(text);
    }
    // Returns an empty string when no notice is showing, which lets a test wait for any notice to
    // appear.
    QString notice()
    {
        UiTestWindow::settle();
        return SnackBar::current(&m_window) ? SnackBar::current(&m_window)->message() : QString();
    }
    qint64 count(const QString& sql) { return m_scope.count(sql); }
    // Returns a single value as text; besides ids it also serves for columns such as the status.
    QString idOf(const QString& sql) { return awaitTask(m_scope.database().queryValue(sql)).toText(); }

    SeededScope m_scope;
    std::shared_ptr<ManualClock> m_lockClock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>(m_lockClock);
    UiTestWindow m_window{AppLanguage::en, false, QSize(1400, 900)};
    OrderScreen* m_screen = nullptr;
};

TEST_F(OrderScreenTest, QuickTapsOnAFreeTableOpenOneTicketThatStaysWhenLeft)
{
    const DiningTable table = firstTable();
    // The third value is the guest count, and it turns up again on the ticket that the first tap
    // opens.
    open({table.id, std::nullopt, 3});
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("order-title")), QStringLiteral("Table ") + table.name);
    // Looking at a free table must not create a ticket; that is left to the first product.
    EXPECT_FALSE(m_screen->ticketId());

    click(QStringLiteral("product-Ayran"));
    // Tapped again without waiting for the first tap to be saved. Both must land on one ticket and
    // one line, and not open two tickets.
    click(QStringLiteral("product-Ayran"));
    ASSERT_TRUE(waitUntil([&] {
        // Two taps make 2 × 1000 thousandths on a single line. The size is checked first because
        // onlyLine() needs a line to exist.
        return m_screen->snapshot() && m_screen->snapshot()->normalItems().size() == 1 &&
               m_screen->snapshot()->totals.effectiveQuantityByItem.value(onlyLine().id) == Quantity(2000);
    }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tickets")), 1);
    EXPECT_EQ(m_screen->snapshot()->ticket.type, QStringLiteral("DINE_IN"));
    EXPECT_EQ(m_screen->snapshot()->ticket.guestCount, 3);
    // The guest count shows only while the branch asks for it.
    const QString subtitle = QStringLiteral("Ticket #") + m_screen->snapshot()->ticket.ticketNo;
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("order-subtitle")), subtitle);
    // The setting changes while the screen is open, and the subtitle has to follow without the
    // screen being opened again.
    awaitTask(m_scope.container()
                  .read(settingsStoreProvider)
                  .setBoolSetting(QStringLiteral("pos.ask_guest_count"), true));
    EXPECT_TRUE(waitUntil([&] {
        return visibleText(&m_window, QStringLiteral("order-subtitle")) ==
               subtitle + QStringLiteral(" · 3 guests");
    }));

    // The stepper of an unsent line writes whole units.
    click(QStringLiteral("qty-plus"));
    // One press adds a whole unit: 2000 becomes 3000.
    ASSERT_TRUE(waitUntil([&] { return hasLines(1) && onlyLine().quantity == 3000; }));

    // Copied now because the screen that knows it is about to be deleted.
    const QString ticketId = *m_screen->ticketId();
    leave();
    ASSERT_TRUE(waitUntil([&] { return true; }));
    UiTestWindow::settle();
    // A ticket with lines outlives the screen; the next test covers the opposite case of a ticket
    // without any.
    EXPECT_EQ(idOf(QStringLiteral("SELECT status FROM tickets WHERE id = '%1'").arg(ticketId)),
              QStringLiteral("OPEN"));
}

TEST_F(OrderScreenTest, AnEmptyQuickSaleIsCancelledWhenLeft)
{
    // No table and no ticket means a quick sale, titled as a takeaway.
    open({});
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("order-title")), QStringLiteral("Takeaway Order"));
    // Opens the ticket without adding a product, which gives the empty ticket this test is about.
    const std::optional<QString> ticketId = awaitTask(m_screen->ensureTicket());
    ASSERT_TRUE(ticketId);
    leave();
    // The cancellation is still being written after the screen has been deleted, so the status is
    // polled in the database.
    ASSERT_TRUE(waitUntil([&] {
        return idOf(QStringLiteral("SELECT status FROM tickets WHERE id = '%1'").arg(*ticketId)) ==
               QStringLiteral("CANCELLED");
    }));
}

// Chooses a portion, an extra, a removal, a quantity and a note in one dialog and follows each
// into the saved line. It then checks that a required choice blocks the dialog.
TEST_F(OrderScreenTest, TheOptionsDialogCollectsPortionOptionsAndQuantity)
{
    open({});
    click(QStringLiteral("product-Adana Kebap"));
    ASSERT_TRUE(shows(QStringLiteral("productOptionsDialog")));
    // Widget keys contain row ids, so these are looked up first. Other products may have a portion
    // of the same name, hence the restriction to this product.
    const QString large = idOf(
        QStringLiteral("SELECT id FROM product_portions WHERE name = '1,5 Porsiyon' AND deleted_at IS NULL "
                       "AND product_id = (SELECT id FROM products WHERE name = 'Adana Kebap')"));
    const QString cheese = idOf(QStringLiteral("SELECT id FROM modifiers WHERE name = 'Ekstra peynir'"));
    const QString onion = idOf(QStringLiteral("SELECT id FROM modifiers WHERE name = 'Soğan'"));
    // Groups and options in the UI language; the ticket keeps the stored names.
    EXPECT_TRUE(findVisible<QAbstractButton>(&m_window, QStringLiteral("option-") + cheese)
                    ->text()
                    .startsWith(QStringLiteral("Extra cheese")));
    EXPECT_EQ(findVisible<QAbstractButton>(&m_window, QStringLiteral("remove-") + onion)->text(),
              QStringLiteral("Onion"));
    EXPECT_TRUE(waitUntil([&] {
        // The group title is looked for by its text among all the labels in the window, since this
        // check has no key for it.
        const QList<QLabel*> labels = m_window.findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(),
                           [](const QLabel* label) { return label->text() == QStringLiteral("Extras"); });
    }));
    click(QStringLiteral("portion-") + large);
    click(QStringLiteral("option-") + cheese);
    click(QStringLiteral("remove-") + onion);
    // The ticket has no lines yet, so the only stepper to find is the dialog's. It goes from one
    // unit to two, which is saved as 2000.
    click(QStringLiteral("qty-plus"));
    type(QStringLiteral("option-note"), QStringLiteral("az pişmiş"));
    click(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(linesShown(1));
    const TicketItem line = onlyLine();
    EXPECT_EQ(line.portionNameSnapshot, QStringLiteral("1,5 Porsiyon"));
    EXPECT_EQ(line.quantity, 2000);
    EXPECT_EQ(line.note, QStringLiteral("az pişmiş"));
    QStringList modifiers;
    for (const TicketItemModifier& modifier : m_screen->snapshot()->modifiersByItem.value(line.id))
        modifiers.append(modifier.nameSnapshot);
    // Extras and removals are saved in the same list of modifiers; a removal is told apart by the
    // "- " before its name.
    EXPECT_EQ(modifiers, (QStringList{QStringLiteral("Ekstra peynir"), QStringLiteral("- Soğan")}));

    // A single-choice group must be answered before anything is added.
    click(QStringLiteral("product-Antrikot"));
    ASSERT_TRUE(shows(QStringLiteral("productOptionsDialog")));
    // Confirmed without a choice on purpose: the dialog must answer with an error beside the
    // group.
    click(QStringLiteral("appDialogPrimary"));
    // The query names no product, so it relies on the linked CHOICE group that it returns being
    // the one Antrikot uses.
    const QString doneness =
        idOf(QStringLiteral("SELECT group_id FROM product_modifier_groups l JOIN modifier_groups g "
                            "ON g.id = l.group_id WHERE g.type = 'CHOICE' LIMIT 1"));
    EXPECT_TRUE(shows(QStringLiteral("group-error-") + doneness));
    // Still only the first product's line; the refused confirmation added nothing.
    EXPECT_EQ(m_screen->snapshot()->normalItems().size(), 1);
}

// The menu shows another category in the tiles it has, each showing its own product; a change
// of the ticket remakes the tile of the line that changed and keeps the others.
TEST_F(OrderScreenTest, ChangesReuseTheMenuTilesAndRemakeOnlyTheChangedLine)
{
    open({});
    ASSERT_TRUE(shows(QStringLiteral("product-Ayran")));
    auto* menu = m_screen->findChild<MenuPanel*>();
    // Compares the names that the menu reports with the tiles that are visible. Tiles left over
    // from a larger category stay as hidden children and are skipped, and both lists are sorted
    // because child order need not match the order on screen.
    auto tilesMatchTheMenu = [&] {
        QStringList shown;
        for (qsizetype i = 0; i < menu->shownCount(); ++i)
            shown.append(QStringLiteral("product-") + menu->shownProduct(i).name);
        QStringList tiles;
        for (const ProductTile* tile : m_screen->findChildren<ProductTile*>()) {
            if (tile->isVisibleTo(m_screen))
                tiles.append(tile->objectName());
        }
        shown.sort();
        tiles.sort();
        return shown == tiles;
    };
    // The tiles beyond the view come after the first paint.
    ASSERT_TRUE(waitUntil(tilesMatchTheMenu));
    // Counts hidden tiles as well. If the number is unchanged after going to a smaller category
    // and back to all products, no tile was created or thrown away.
    const qsizetype made = m_screen->findChildren<ProductTile*>().size();
    for (const QString& chip : {QStringLiteral("category-Çorbalar"), QStringLiteral("category-all")}) {
        click(chip);
        EXPECT_TRUE(waitUntil(tilesMatchTheMenu)) << chip.toStdString();
        EXPECT_EQ(m_screen->findChildren<ProductTile*>().size(), made);
    }

    click(QStringLiteral("product-Ayran"));
    ASSERT_TRUE(linesShown(1));
    // A QPointer becomes null when its widget is deleted, so a remade tile can't pass for the old
    // one even if it were given the same address.
    QPointer<QWidget> ayran = findVisible(&m_window, QStringLiteral("line-Ayran"));
    click(QStringLiteral("product-Su"));
    ASSERT_TRUE(linesShown(2));
    // Adding a second product must leave the first line's widget in place.
    EXPECT_EQ(findVisible(&m_window, QStringLiteral("line-Ayran")), ayran.data());
    QPointer<QWidget> water = findVisible(&m_window, QStringLiteral("line-Su"));
    ASSERT_TRUE(water);
    // Clicked inside the Su tile, because the Ayran line has a stepper with the same key.
    clickKey(water, QStringLiteral("qty-plus"));
    // If the old tile is gone and the new one not yet there, both sides are null and the wait goes
    // on; it ends once a different tile is visible.
    ASSERT_TRUE(waitUntil([&] { return findVisible(&m_window, QStringLiteral("line-Su")) != water.data(); }));
    // Only the Su line changed, so the Ayran tile must still be the same object.
    EXPECT_EQ(findVisible(&m_window, QStringLiteral("line-Ayran")), ayran.data());
    EXPECT_EQ(visibleText(findVisible(&m_window, QStringLiteral("line-Su")), QStringLiteral("qty-value")),
              QStringLiteral("2"));
}

// A long ticket builds the line tiles near the list's view only; the others keep the height of a
// built one and are built as they scroll into view, with a stepper that acts on their own line.
TEST_F(OrderScreenTest, ALongTicketBuildsItsLinesAsTheyScrollIntoView)
{
    open({});
    const std::optional<QString> ticketId = awaitTask(m_screen->ensureTicket());
    ASSERT_TRUE(ticketId);
    // The lines are added through the service and not by tapping, so the product row itself is
    // needed.
    const Product ayran = *awaitTask(m_scope.database().selectOne(
        m_scope.database().products(), QStringLiteral("WHERE name = 'Ayran' AND deleted_at IS NULL")));
    TicketService& tickets = m_scope.container().read(ticketServiceProvider);
    const QString userId = m_scope.user(QStringLiteral("Yönetici")).id;
    constexpr int lineCount = 40;
    // Each line gets its own number as a note. Without that, repeated additions of one product
    // would be joined into a single line, as two quick taps on a tile are.
    for (int i = 0; i < lineCount; ++i) {
        ASSERT_TRUE(
            awaitTask(tickets.addCartItem(std::nullopt, ayran, *ticketId, userId, QString::number(i))).ok());
    }
    ASSERT_TRUE(linesShown(lineCount));
    UiTestWindow::settle();
    // Unbuilt lines already exist as widgets with the same name, so all 40 are found here whether
    // built or not.
    QList<QWidget*> tiles = m_window.findChildren<QWidget*>(QStringLiteral("line-Ayran"));
    ASSERT_EQ(tiles.size(), lineCount);
    // Children come in no promised visual order; sorting by position makes first() the top line
    // and last() the bottom one.
    std::sort(tiles.begin(), tiles.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QWidget* first = tiles.first();
    QPointer<QWidget> last = tiles.last();
    // The stepper tells the two states apart: a built tile has one, a tile still waiting to be
    // built does not.
    ASSERT_TRUE(first->findChild<QWidget*>(QStringLiteral("qty-plus")));
    EXPECT_FALSE(last->findChild<QWidget*>(QStringLiteral("qty-plus")));
    EXPECT_EQ(last->height(), first->height());
    // With 40 lines there are 39 above the last. Its top edge lies beyond 39 full heights only if
    // the unbuilt ones take up their whole space, which also keeps the scroll range right from the
    // start.
    EXPECT_GT(last->y(), (lineCount - 1) * first->height());

    auto* list = findVisible(&m_window, QStringLiteral("order-lines"));
    // A scroll area places its content in a viewport widget, so the area itself is two parents up
    // from the list.
    auto* scroll = qobject_cast<QScrollArea*>(list->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // The stepper must turn up inside the very widget that was empty before; building fills the
    // tile and does not replace it.
    ASSERT_TRUE(waitUntil([&] { return last->findChild<QWidget*>(QStringLiteral("qty-plus")); }));
    EXPECT_EQ(last->height(), first->height());
    // A non-empty visible region shows that the tile really lies within the view, not merely that
    // it was built.
    EXPECT_FALSE(last->visibleRegion().isEmpty());
    // Notes run from 0 to 39, so the last line carries "39".
    const QString lastNote = QString::number(lineCount - 1);
    clickKey(last, QStringLiteral("qty-plus"));
    ASSERT_TRUE(waitUntil([&] {
        const QList<TicketItem> lines = m_screen->snapshot()->normalItems();
        return std::any_of(lines.begin(), lines.end(), [&](const TicketItem& line) {
            return line.note == lastNote && line.quantity == 2000;
        });
    }));
    // A stepper bound to the wrong line would raise one of these, so each of the other lines must
    // still be at one unit.
    for (const TicketItem& line : m_screen->snapshot()->normalItems()) {
        if (line.note != lastNote) {
            EXPECT_EQ(line.quantity, 1000) << line.note.value_or(QString()).toStdString();
        }
    }
}

TEST_F(OrderScreenTest, AScannedBarcodeAddsItsProductAndAnUnknownOneSaysSo)
{
    // Written before the screen opens, so the menu it loads already carries the barcode.
    awaitTask(m_scope.database().execute(
        QStringLiteral("UPDATE products SET barcode = '8690001' WHERE name = 'Su'")));
    open({});
    // Narrows the menu to a category without Su, so that the later search has to reach beyond it.
    click(QStringLiteral("category-Çorbalar"));
    type(QStringLiteral("order-search"), QStringLiteral("8690009"));
    // Return submits the text. No product has this code, so an error appears and no ticket is
    // opened for it.
    QTest::keyClick(findVisible(&m_window, QStringLiteral("order-search")), Qt::Key_Return);
    EXPECT_TRUE(shows(QStringLiteral("order-search-error")));
    EXPECT_FALSE(m_screen->ticketId());

    auto* search = findVisible<QLineEdit>(&m_window, QStringLiteral("order-search"));
    // type() adds to what is there, so the unknown code has to be removed first.
    search->clear();
    type(QStringLiteral("order-search"), QStringLiteral("8690001"));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("product-Su"))); // outside the chosen category
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(linesShown(1));
    EXPECT_EQ(onlyLine().productNameSnapshot, QStringLiteral("Su"));
    // The field is emptied after a hit, ready for the next code.
    EXPECT_TRUE(search->text().isEmpty());
}

TEST_F(OrderScreenTest, ASentLineIsVoidedWithAManagersPinAndGiftedWithout)
{
    // Signed in as a waiter with their own PIN, so that the void and the gift below have to ask
    // for a manager's approval.
    open({firstTable().id, std::nullopt, 1}, QStringLiteral("Mehmet Garson"), QStringLiteral("7485"));
    click(QStringLiteral("product-Ayran"));
    click(QStringLiteral("product-Ayran"));
    ASSERT_TRUE(waitUntil([&] { return hasLines(1) && onlyLine().quantity == 2000; }));
    click(QStringLiteral("order-send"));
    // Sending moves the line's kitchen status away from NEW; from then on a tap on the line opens
    // the actions dialog used below.
    ASSERT_TRUE(waitUntil([&] { return hasLines(1) && onlyLine().kitchenStatus != QStringLiteral("NEW"); }))
        << notice().toStdString();
    // The notice counts lines: two units of Ayran are one item here.
    EXPECT_EQ(notice(), QStringLiteral("1 items sent to the kitchen"));

    click(QStringLiteral("line-Ayran"));
    ASSERT_TRUE(shows(QStringLiteral("itemActionsDialog")));
    click(QStringLiteral("appDialogPrimary")); // a void needs a reason
    EXPECT_TRUE(shows(QStringLiteral("item-reason-error")));
    type(QStringLiteral("item-reason"), QStringLiteral("Döküldü"));
    click(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(shows(QStringLiteral("approvalSheet")));
    // This is the PIN of the manager account, not of the member who is signed in.
    typePinInto(&m_window, QStringLiteral("approvalSheet"), QStringLiteral("5860"));
    // A void does not shrink the sold line; it is added as a row of its own. The items grow to two
    // while the ordinary lines stay at one, so onlyLine() still returns the original.
    ASSERT_TRUE(waitUntil([&] { return m_screen->snapshot()->items.size() == 2; }));
    const TicketItem voided = m_screen->snapshot()->items.last();
    const User manager = m_scope.user(QStringLiteral("Yönetici"));
    EXPECT_EQ(voided.kind, QStringLiteral("VOID"));
    EXPECT_EQ(voided.voidReason, QStringLiteral("Döküldü"));
    EXPECT_EQ(voided.voidApprovedBy, manager.id);
    // The audit entry refers to the original line, not to the void row, and names the manager as
    // approver.
    EXPECT_EQ(count(QStringLiteral(
                        "SELECT COUNT(*) FROM audit_logs WHERE action = 'item.void' AND entity_id = '%1' "
                        "AND approver_id = '%2'")
                        .arg(onlyLine().id, manager.id)),
              1);
    // The quantity was left untouched in the dialog, so one of the two units is voided.
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("line-correction")), QStringLiteral("Void: 1 · Döküldü"));

    // The last unit given away: no reason asked, a manager's PIN again; nothing is left due, so
    // the comped ticket closes and the screen leaves it.
    const QString ticketId = m_screen->snapshot()->ticket.id;
    click(QStringLiteral("line-Ayran"));
    ASSERT_TRUE(shows(QStringLiteral("itemActionsDialog")));
    click(QStringLiteral("item-kind-GIFT"));
    click(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(shows(QStringLiteral("approvalSheet")));
    typePinInto(&m_window, QStringLiteral("approvalSheet"), QStringLiteral("5860"));
    // The screen dropping its snapshot is the sign that the ticket has closed.
    ASSERT_TRUE(waitUntil([&] { return !m_screen->snapshot(); }));
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM ticket_items WHERE ticket_id = '%1' AND kind = 'GIFT'")
                  .arg(ticketId)),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tickets WHERE id = '%1' AND status = 'CLOSED'")
                        .arg(ticketId)),
              1);
}

TEST_F(OrderScreenTest, ADiscountIsCheckedThenSetAndRemoved)
{
    open({});
    click(QStringLiteral("product-Ayran"));
    ASSERT_TRUE(linesShown(1));
    click(QStringLiteral("order-discount"));
    ASSERT_TRUE(shows(QStringLiteral("discountDialog")));
    // Entered with a decimal comma; as a percentage it is just over 100 and must be refused.
    type(QStringLiteral("discount-value"), QStringLiteral("100,5"));
    click(QStringLiteral("appDialogPrimary"));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("discount-error")),
              QStringLiteral("Enter a valid value"));
    auto* value = findVisible<QLineEdit>(&m_window, QStringLiteral("discount-value"));
    // The dialog stays open with the refused value in it, and type() would add to that.
    value->clear();
    type(QStringLiteral("discount-value"), QStringLiteral("10"));
    click(QStringLiteral("appDialogPrimary"));
    // The 10 is taken as a percentage: 450 is a tenth of a 4500 ticket.
    ASSERT_TRUE(waitUntil([&] { return m_screen->snapshot()->totals.discountTotal == Money(450); }));
    // One entry for the accepted discount; the refused value left none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_logs WHERE action = 'payment.discount'")), 1);

    click(QStringLiteral("order-discount"));
    ASSERT_TRUE(shows(QStringLiteral("discount-remove")));
    // Opened again, the dialog starts from the discount in force and offers to remove it.
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("discount-value"))->text(),
              QStringLiteral("10"));
    click(QStringLiteral("discount-remove"));
    ASSERT_TRUE(waitUntil([&] { return m_screen->snapshot()->totals.discountTotal == Money(0); }));
}

TEST_F(OrderScreenTest, DeliveryDetailsAreFilledFromASuggestion)
{
    open({});
    click(QStringLiteral("product-Ayran"));
    ASSERT_TRUE(linesShown(1));
    // A contact saved by an earlier delivery.
    const std::optional<QString> earlier = awaitTask(m_screen->ensureTicket());
    TicketService& tickets = m_scope.container().read(ticketServiceProvider);
    // A second ticket, made directly through the service, carries the contact that the dialog
    // should suggest.
    const QString other = *awaitTask(tickets.openTicket(TicketType::takeaway, std::nullopt));
    ASSERT_TRUE(
        awaitTask(tickets.setDeliveryDetails(other, QStringLiteral("Gül Sk. 3"), QStringLiteral("Selin"),
                                             QStringLiteral("0532 111 22 33")))
            .ok());

    click(QStringLiteral("order-delivery"));
    ASSERT_TRUE(shows(QStringLiteral("deliveryDialog")));
    // Only part of the number, without the leading zero or the spaces. It still has to match the
    // saved "0532 111 22 33".
    type(QStringLiteral("delivery-phone"), QStringLiteral("532111"));
    ASSERT_TRUE(shows(QStringLiteral("delivery-suggestion-0532 111 22 33")));
    click(QStringLiteral("delivery-suggestion-0532 111 22 33"));
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("delivery-name"))->text(),
              QStringLiteral("Selin"));
    EXPECT_EQ(findVisible<QPlainTextEdit>(&m_window, QStringLiteral("delivery-address"))->toPlainText(),
              QStringLiteral("Gül Sk. 3"));
    click(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(
        waitUntil([&] { return m_screen->snapshot()->ticket.deliveryName == QStringLiteral("Selin"); }));
    // The details went to the ticket on screen and not to the one they were suggested from.
    EXPECT_EQ(m_screen->snapshot()->ticket.id, *earlier);
    EXPECT_EQ(m_screen->snapshot()->ticket.deliveryPhone, QStringLiteral("0532 111 22 33"));
}

// The ticket-edit lock from a main register started here on 127.0.0.1.
class OrderScreenLockTest : public OrderScreenTest
{
protected:
    // Runs before the test body and so before open(), which matters because the screen takes its
    // lock service from the container when it is built. The order is fixed: the hub must listen
    // before a device can pair, and pairing yields the token that the lock client needs.
    void SetUp() override
    {
        HubServer::Services services;
        // The hub gets the same clock as the scheduler, so leases age only when a test moves the
        // time forward.
        services.clock = m_lockClock;
        services.limits.pairingFirstDelayMs = 0;
        m_hub = std::make_unique<HubServer>(
            m_scope.database(), m_scope.container().read(writeContextProvider), std::move(services));
        // Port 0 lets the system choose a free port; the real one is returned and used for all
        // later requests.
        m_port = awaitTask(m_hub->startHttp(QHostAddress(QHostAddress::LocalHost), 0));
        HubTestClient client(m_port);
        // Pairs this register as a terminal under terminalId, using the code that the hub
        // currently accepts. The answer carries the token.
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("code"), m_hub->currentPairingCode()},
                                      {QStringLiteral("deviceId"), terminalId},
                                      {QStringLiteral("deviceName"), QStringLiteral("Kasa 2")},
                                      {QStringLiteral("mode"), QStringLiteral("TERMINAL")}})
                .toJson(QJsonDocument::Compact);
        const HttpAnswer answer = client.post(QStringLiteral("/pair"), body);
        ASSERT_EQ(answer.status, 200) << answer.body.constData();
        useLocksAt(m_port, answer.json().value(QStringLiteral("token")).toString());
        // The checkout stands open until the order screen goes, as a dialog over it would.
        m_scope.container().read(paymentDialogsProvider).checkout = [](QWidget* context, CheckoutRequest) {
            return checkoutLeftOpen(context);
        };
    }
    // Stands in for the payment dialog and keeps the payment step running. The widget is held by a
    // QPointer passed by value: the coroutine keeps its own copy, which turns null when the widget
    // is deleted and ends the loop.
    static QCoro::Task<CheckoutResult> checkoutLeftOpen(QPointer<QWidget> context)
    {
        while (context)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return CheckoutResult{};
    }
    // Replaces the lock service with one that talks to the hub at this port. It has to be called
    // before open(); a test may call it again to override what SetUp installed.
    void useLocksAt(quint16 port, const QString& token)
    {
        auto hub = std::make_shared<HubClient>(QStringLiteral("127.0.0.1"), port, token, 2000);
        m_scope.container().overrideWith(
            ticketLockServiceProvider,
            std::shared_ptr<TicketLockService>(
                std::make_shared<RemoteTicketLockService>(hub, hub, [] { return true; })));
    }
    // What another device of the branch gets when it asks for the lock.
    LockResult otherDeviceAsks(const QString& ticketId)
    {
        // Asks the hub's lock table directly, without HTTP. A refusal also tells who holds the
        // lock and until when.
        const LockResult result = m_hub->lockTable()->acquire(ticketId, otherId, QStringLiteral("Kasa 3"));
        // A granted lock is given back at once, so the question leaves nothing behind and can be
        // repeated inside a wait.
        if (result.granted)
            m_hub->lockTable()->release(ticketId, otherId);
        return result;
    }
    // Opens the screen itself, so a test must not call open() as well. Returns an empty string if
    // no ticket came about.
    QString saleWithALine()
    {
        open({});
        click(QStringLiteral("product-Ayran"));
        EXPECT_TRUE(linesShown(1));
        return m_screen->ticketId().value_or(QString());
    }

    // The two ids must differ, or the lock table would take both askers for the same device.
    const QString terminalId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000c1");
    const QString otherId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000c9");
    // Belongs to the derived fixture and is therefore destroyed before the base's m_scope, whose
    // database it works on.
    std::unique_ptr<HubServer> m_hub;
    quint16 m_port = 0;
};

TEST_F(OrderScreenLockTest, APaymentHoldsTheLockPastItsLeaseAndLeavingReleasesIt)
{
    const QString ticketId = saleWithALine();
    click(QStringLiteral("order-pay"));
    // The locked step has begun (it sends the lines first): the lock is held and renewed.
    ASSERT_TRUE(waitUntil([&] { return hasLines(1) && onlyLine().kitchenStatus != QStringLiteral("NEW"); }));
    EXPECT_FALSE(otherDeviceAsks(ticketId).granted);
    // The holder is reported by the name of the signed-in member, not by the name under which the
    // device was paired.
    EXPECT_EQ(otherDeviceAsks(ticketId).holderName, QStringLiteral("Yönetici"));

    // Each renewal starts the 60 s over, so the lock outlives its first lease, also when a turn
    // falls due while the renewal before it is still out.
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE(turn);
        m_scheduler->advance(TicketEditLock::renewEveryMs);
        // In the second turn a further interval passes without waiting for an answer, so the next
        // renewal falls due while the previous one is still out.
        if (turn == 2)
            m_scheduler->advance(TicketEditLock::renewEveryMs);
        // The clock stands still between advances, so an expiry of exactly now + 60 000 ms can
        // only come from a renewal made at the current time.
        ASSERT_TRUE(
            waitUntil([&] { return otherDeviceAsks(ticketId).expiresAt == m_lockClock->nowMs() + 60'000; }));
    }
    EXPECT_FALSE(otherDeviceAsks(ticketId).granted);

    // Left with a renewal still out: the release goes after it, so the lock does not come back.
    m_scheduler->advance(TicketEditLock::renewEveryMs);
    leave();
    EXPECT_TRUE(waitUntil([&] { return otherDeviceAsks(ticketId).granted; }));
    UiTestWindow::settle();
    // Asked a second time after settling, because a late renewal could have taken the lock back
    // after the first answer.
    EXPECT_TRUE(otherDeviceAsks(ticketId).granted);
}

TEST_F(OrderScreenLockTest, AnotherDevicesLockRefusesThePayment)
{
    const QString ticketId = saleWithALine();
    // Taken under the other device's id and kept, so the payment finds the lock occupied.
    ASSERT_TRUE(m_hub->lockTable()->acquire(ticketId, otherId, QStringLiteral("Kasa 3")).granted);
    click(QStringLiteral("order-pay"));
    // Nothing before this point is expected to show a notice, so the first one to appear is the
    // refusal.
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("Kasa 3 is working on this ticket right now. Try again shortly."));
    // Nothing of the payment ran: the line was not even sent.
    EXPECT_EQ(onlyLine().kitchenStatus, QStringLiteral("NEW"));
}

TEST_F(OrderScreenLockTest, AMainRegisterOutOfReachLetsThePaymentGoOnUnlocked)
{
    // Listening briefly yields a port that was free a moment ago; once closed, a connection to it
    // finds no one there.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 nobody = closed.serverPort();
    closed.close();
    // Overrides the working service from SetUp before the screen is opened. The token's value has
    // no effect, as no hub answers on that port.
    useLocksAt(nobody, QStringLiteral("token"));
    saleWithALine();
    click(QStringLiteral("order-pay"));
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    // The cashier is warned, not stopped. Only the start of the message is compared.
    EXPECT_TRUE(notice().startsWith(
        QStringLiteral("The main register cannot be reached: this ticket is not locked")));
    // The payment went on: its first step sends the lines.
    EXPECT_TRUE(waitUntil([&] { return hasLines(1) && onlyLine().kitchenStatus != QStringLiteral("NEW"); }));
}

} // namespace
