/*
 * Drives the online orders from the cloud's page to the closed ticket. A pass sends the actions
 * still owed, then pulls pages from the stored cursor, announces and acknowledges new orders, and
 * closes tickets whose order has ended. What staff do, such as accepting, is written to the till
 * first together with a queued action, and the next pass tells the cloud. The tests break this
 * path at chosen points with refused, stalled or malformed answers and check that nothing is lost
 * or done twice.
 */
#include "OnlineOrderFixture.h"
#include "channels/OnlineOrderApi.h"
#include "channels/StoreStatus.h"
#include "core/errors/FormatError.h"
#include "payments/PaymentService.h"
#include "support/DatabaseGate.h"

namespace {

using OnlineOrderServiceTest = OnlineOrderFixture;

TEST_F(OnlineOrderServiceTest, NewOrderIsStoredAnnouncedAndAcknowledgedOnce)
{
    m_orders.inject(kebabOrder(QStringLiteral("o1")));
    pass();
    EXPECT_EQ(announced, QStringList{QStringLiteral("o1")});
    EXPECT_EQ(orderStatus(QStringLiteral("o1")), QStringLiteral("RECEIVED"));
    // The cloud got one acknowledgement, and the empty list below shows that none is still owed.
    EXPECT_EQ(m_orders.actionCount(QStringLiteral("ack")), 1);
    EXPECT_TRUE(actionRows(QStringLiteral("PENDING")).isEmpty());
    // The cursor is the sequence number of the last change stored: one injected order, so 1.
    EXPECT_EQ(awaitTask(m_repository->cursor()), 1);

    // The acknowledgement moved nothing on; a changed copy is merged but not announced again.
    m_orders.setStatus(QStringLiteral("o1"), QStringLiteral("RECEIVED"));
    pass();
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(m_orders.actionCount(QStringLiteral("ack")), 1);
    EXPECT_TRUE(m_online->state().connected);
}

TEST_F(OnlineOrderServiceTest, AWakeUpDuringAPassIsFollowedByAPassOfItsOwn)
{
    // The pass's page request is held at the cloud; meanwhile an order arrives and realtime
    // asks for a refresh.
    m_cloud.setStalled(true);
    // Starts a pass without waiting for it, unlike pass(), so the test can act while it runs.
    m_online->requestRefresh();
    // Waits until the request has arrived at the cloud, so the order below comes in during the
    // pass and not before it.
    ASSERT_TRUE(waitUntil([&] { return m_cloud.stalledCount() > 0; }));
    m_orders.inject(kebabOrder(QStringLiteral("late")));
    // If a request made during a pass were dropped, "late" would wait for the timer, which does
    // not fire while the clock stands still.
    m_online->requestRefresh();
    m_cloud.setStalled(false);
    EXPECT_TRUE(waitUntil([&] { return announced.contains(QStringLiteral("late")); }));
    EXPECT_EQ(announced, QStringList{QStringLiteral("late")});
}

TEST_F(OnlineOrderServiceTest, AWakeUpWhileAPageIsStoredIsAnsweredWithinThatPass)
{
    // The first order's acknowledgement is held at the cloud; meanwhile the next order arrives
    // and realtime asks for a refresh.
    int passes = 0;
    QObject::connect(m_online.get(), &OnlineOrderService::passFinished, [&] { ++passes; });
    // The order is announced before it is acknowledged, so stalling the cloud in this handler
    // catches the acknowledgement of "first". The check on the id matters: stalling again for
    // "late" would hold the pass for good.
    QObject::connect(m_online.get(), &OnlineOrderService::newOrder, [this](const OnlineOrderMessage& order) {
        if (order.id() == QLatin1String("first"))
            m_cloud.setStalled(true);
    });
    m_orders.inject(kebabOrder(QStringLiteral("first")));
    m_online->requestRefresh();
    ASSERT_TRUE(waitUntil([&] { return m_cloud.stalledCount() > 0; }));
    m_orders.inject(kebabOrder(QStringLiteral("late")));
    m_online->requestRefresh();
    m_cloud.setStalled(false);
    // Also waits for the pass to end, because passes is not final before that.
    ASSERT_TRUE(
        waitUntil([&] { return announced.contains(QStringLiteral("late")) && !m_online->state().running; }));
    EXPECT_EQ(passes, 1); // the same pass fetched the next page, without the closing work between
    EXPECT_EQ(m_orders.actionCount(QStringLiteral("ack")), 2);
}

TEST_F(OnlineOrderServiceTest, FailedAcknowledgementIsOwedNotLostAndTheOrderAnnouncedOnce)
{
    m_orders.inject(kebabOrder(QStringLiteral("o1")));
    // Fails one request, on this order's acknowledgement alone; the page before it goes through.
    m_cloud.failNext(503, QStringLiteral("UNAVAILABLE"), 1, QStringLiteral("/online-orders/o1/ack"));
    pass();
    EXPECT_EQ(announced, QStringList{QStringLiteral("o1")}); // heard although the cloud was not told
    EXPECT_EQ(actionRows(QStringLiteral("PENDING")), QStringList{QStringLiteral("ack")});
    // One failed request is enough to show the service as not connected, even though the page was
    // fetched.
    EXPECT_FALSE(m_online->state().connected);
    ASSERT_TRUE(m_online->state().lastError);

    pass();
    EXPECT_EQ(announced.size(), 1);
    // The refused attempt is not in the cloud's count, so 1 means that the second pass delivered
    // the owed acknowledgement.
    EXPECT_EQ(m_orders.actionCount(QStringLiteral("ack")), 1);
    EXPECT_TRUE(actionRows(QStringLiteral("PENDING")).isEmpty());
    EXPECT_TRUE(m_online->state().connected);
    EXPECT_FALSE(m_online->state().lastError);
}

// A pass can outlive its service while it waits for the database. When it resumes it has to notice
// that the service is gone and stop, leaving the queued action for whichever service comes next.
TEST_F(OnlineOrderServiceTest, AServiceDroppedWhileItsPassWaitsForTheDatabaseLeavesItsActionsOwed)
{
    m_orders.inject(kebabOrder(QStringLiteral("o1")));
    m_cloud.failNext(503, QStringLiteral("UNAVAILABLE"), 1, QStringLiteral("/online-orders/o1/ack"));
    pass();
    ASSERT_EQ(actionRows(QStringLiteral("PENDING")), QStringList{QStringLiteral("ack")});

    // The worker is held, so the pass's read of the owed actions waits behind it while the
    // service goes (the device mode or the cloud settings changed).
    DatabaseGate gate(*m_database);
    // The pass starts here and gets no further than its first read, which is stuck behind the
    // gate.
    m_online->requestRefresh();
    m_online.reset();
    // Lets the waiting read finish, now that the service it was made for no longer exists.
    gate.release();

    // The pass resumed after its read (queued before this one) and touched nothing of the service.
    EXPECT_EQ(actionRows(QStringLiteral("PENDING")), QStringList{QStringLiteral("ack")});
    // Still 0: the first attempt was refused with 503, and the resumed pass sent nothing.
    EXPECT_EQ(m_orders.actionCount(QStringLiteral("ack")), 0);
}

TEST_F(OnlineOrderServiceTest, AcceptMakesOneTicketAndOneKitchenJobEvenFromAStaleCard)
{
    m_orders.inject(kebabOrder(QStringLiteral("o1"), 2));
    pass();
    const OnlineTillTexts texts = OnlineTillTexts::forLanguage(false);
    // Accepting works on the till alone: the status, the ticket and the kitchen job are checked
    // before any pass has told the cloud.
    const QString ticketId = ok(m_repository->acceptOrder(QStringLiteral("o1"), 20, texts, userId));
    EXPECT_EQ(orderStatus(QStringLiteral("o1")), QStringLiteral("ACCEPTED"));
    EXPECT_EQ(onlineTickets(), 1);
    EXPECT_EQ(kitchenJobs(), 1);
    // The refused second press further down prints nothing, so the kitchen has one job to be woken
    // for.
    EXPECT_EQ(kitchenWakeUps, 1);
    // Two kebabs at 25000 each.
    EXPECT_EQ(snapshot(ticketId).totals.total(), Money(50000));

    // The same card pressed again: refused, nothing opened or printed twice.
    EXPECT_EQ(refusal(m_repository->acceptOrder(QStringLiteral("o1"), 20, texts, userId)),
              QStringLiteral("ORDER_CHANGED"));
    EXPECT_EQ(onlineTickets(), 1);
    EXPECT_EQ(kitchenJobs(), 1);

    // Sends the queued acceptance. One accept at the cloud also shows that the refused press
    // queued nothing.
    pass();
    ASSERT_EQ(m_orders.actionCount(QStringLiteral("accept")), 1);
    EXPECT_EQ(m_orders.actions().last().body.value(QStringLiteral("prep_minutes")).toInt(), 20);
    EXPECT_EQ(value(QStringLiteral("SELECT ticket_id FROM online_orders WHERE id = 'o1'")).toText(),
              ticketId);
}

TEST_F(OnlineOrderServiceTest, OrderAcceptedOnThePlatformIsTakenIntoTheTillOnce)
{
    QJsonObject order = kebabOrder(QStringLiteral("o1"));
    // Already accepted on the platform, so there is nothing for staff to decide: the pull opens
    // the ticket itself and the order is not announced.
    order.insert(QStringLiteral("status"), QStringLiteral("ACCEPTED"));
    order.insert(QStringLiteral("deliveryFee"), 1500);
    order.insert(QStringLiteral("discount"), 1000);
    order.insert(QStringLiteral("isTest"), true);
    m_orders.inject(order);
    pass();
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(onlineTickets(), 1);
    // Kept so that the later READY can be shown to print nothing more.
    const qint64 jobs = kitchenJobs();
    EXPECT_GE(jobs, 1);
    const QString ticketId =
        value(QStringLiteral("SELECT ticket_id FROM online_orders WHERE id = 'o1'")).toText();
    const TicketSnapshot ticket = snapshot(ticketId);
    // 25000 for the kebab, 1500 added for delivery and 1000 taken off as discount: 25500.
    EXPECT_EQ(ticket.totals.total(), Money(25000 + 1500 - 1000));
    // The order's isTest flag becomes the ticket's tag, which keeps test orders apart from real
    // ones.
    EXPECT_EQ(ticket.ticket.testTag, QStringLiteral("panel-test"));
    // The delivery fee is a ticket line of its own under a fixed product id, with its own rate.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ticket_items WHERE product_id = 'online:delivery' "
                                   "AND kdv_rate_bp = 2000")),
              1);

    m_orders.setStatus(QStringLiteral("o1"), QStringLiteral("READY"));
    pass();
    EXPECT_EQ(onlineTickets(), 1);
    EXPECT_EQ(kitchenJobs(), jobs);
}

TEST_F(OnlineOrderServiceTest, RefusedActionsFailOnlyForGoodReasons)
{
    struct Case
    {
        int status;
        bool failsForGood;
    };
    // 409 and 422 reject the action itself, so sending it again would not help. The other codes
    // concern the sign-in, the timing or the server and may pass, so those actions stay PENDING.
    for (const Case& c : {Case{409, true}, Case{422, true}, Case{401, false}, Case{403, false},
                          Case{408, false}, Case{429, false}, Case{503, false}}) {
        SCOPED_TRACE(c.status);
        // An order of its own for each code, so the rows and counts of one case do not mix with
        // the next.
        const QString id = QStringLiteral("o%1").arg(c.status);
        m_orders.inject(kebabOrder(id));
        pass();
        // Marks the order as rejected on the till and queues the action for the cloud.
        ok(m_repository->applyOrderAction(id, QStringLiteral("REJECTED"),
                                          {{QStringLiteral("reason_code"), QStringLiteral("TOO_BUSY")}}));
        // The refusal applies to one request, so the later pass in this round gets through.
        m_cloud.failNext(c.status, QStringLiteral("REFUSED"), 1, QStringLiteral("/online-orders/") + id);
        pass();
        const SqlValue row =
            value(QStringLiteral("SELECT status FROM pending_order_actions WHERE online_order_id = ?"), {id});
        EXPECT_EQ(row.toText(), c.failsForGood ? QStringLiteral("FAILED") : QStringLiteral("PENDING"));
        // A kept action goes out on the next pass; a failed one can be queued again by staff.
        if (c.failsForGood) {
            // The return value is the number of actions put back into the queue.
            EXPECT_EQ(awaitTask(m_repository->retryFailedActions(id)), 1);
        }
        pass();
        EXPECT_EQ(m_orders.order(id).value(QStringLiteral("status")).toString(), QStringLiteral("REJECTED"));
        EXPECT_EQ(m_orders.order(id).value(QStringLiteral("rejectReason")).toString(),
                  QStringLiteral("TOO_BUSY"));
        // An action that was delivered is removed from the queue, not kept with a sent status.
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM pending_order_actions WHERE online_order_id = ?"),
                  {id}),
            0);
    }
}

TEST_F(OnlineOrderServiceTest, LocalStatusWinsWhileItsActionIsQueued)
{
    m_orders.inject(kebabOrder(QStringLiteral("o1")));
    pass();
    // The till is now ahead of the cloud: ACCEPTED here, RECEIVED there.
    ok(m_repository->acceptOrder(QStringLiteral("o1"), 25, OnlineTillTexts::forLanguage(false), userId));
    m_cloud.failNext(503, {}, 1, QStringLiteral("/online-orders/o1/accept"));
    QJsonObject changed = kebabOrder(QStringLiteral("o1"));
    changed.insert(QStringLiteral("note"), QStringLiteral("zil çalışmıyor"));
    m_orders.inject(changed); // the cloud's copy, still "RECEIVED", with a new note
    // Actions go out before the pull, so the 503 on the accept ends this pass before the new note
    // is fetched.
    pass();
    // The pull was not reached (the pass ended on the 503); the next one merges over the queue.
    pass();
    const std::optional<OnlineOrderMessage> stored = awaitTask(m_repository->loadOrder(QStringLiteral("o1")));
    ASSERT_TRUE(stored);
    // Status and minutes come from the acceptance on the till and the note from the cloud's copy:
    // a merge may not trade one for the other.
    EXPECT_EQ(stored->status(), QStringLiteral("ACCEPTED"));
    EXPECT_EQ(stored->prepMinutes(), 25);
    EXPECT_EQ(stored->note(), QStringLiteral("zil çalışmıyor"));
}

// A page is stored as a whole or not at all. If the cursor moved past a bad page, the orders on it
// would not be asked for again.
TEST_F(OnlineOrderServiceTest, BadPagesStoreNothingAndKeepTheCursor)
{
    m_orders.inject(kebabOrder(QStringLiteral("o1")));
    pass();
    const qint64 cursor = awaitTask(m_repository->cursor());
    // Each page breaks one rule: a negative quantity, a fractional one, an order without an id, a
    // total sent as text, a missing lastSeq, orders that are not a list, a lastSeq of 0 behind the
    // cursor at 1, and text that is not JSON. On the third page x1 is fine by itself but falls
    // with its neighbour.
    const QList<QByteArray> pages{
        R"({"orders":[{"id":"x1","items":[{"quantity":-1}]}],"lastSeq":9})",
        R"({"orders":[{"id":"x1","items":[{"quantity":1.5}]}],"lastSeq":9})",
        R"({"orders":[{"id":"x1"},{"status":"RECEIVED"}],"lastSeq":9})",
        R"({"orders":[{"id":"x1","total":"12"}],"lastSeq":9})",
        R"({"orders":[{"id":"x1"}]})",
        R"({"orders":{},"lastSeq":9})",
        R"({"orders":[],"lastSeq":0})",
        R"(not json)",
    };
    for (const QByteArray& page : pages) {
        SCOPED_TRACE(page.toStdString());
        // Answered with status 200, so the body alone can be the reason for the refusal.
        m_cloud.answerNextRaw(200, page, 1, QStringLiteral("/online-orders"));
        pass();
        EXPECT_EQ(awaitTask(m_repository->cursor()), cursor);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM online_orders WHERE id = 'x1'")), 0);
        EXPECT_TRUE(m_online->state().lastError);
    }
    // The raw answers are used up, so this pass gets a proper page and clears the error.
    pass();
    EXPECT_FALSE(m_online->state().lastError);
}

TEST_F(OnlineOrderServiceTest, PagesFollowOneAnotherAndAnEndlessHasMoreIsBounded)
{
    // Five orders at two to a page take three pages, 2 + 2 + 1, and the single pass below has to
    // fetch them.
    m_orders.setPageLimit(2);
    for (int i = 0; i < 5; ++i)
        m_orders.inject(kebabOrder(QStringLiteral("o%1").arg(i)));
    pass();
    EXPECT_EQ(announced.size(), 5);
    EXPECT_EQ(awaitTask(m_repository->cursor()), 5);

    // A page that says there is more but moves nothing on ends the pull.
    m_cloud.answerNextRaw(200, R"({"orders":[],"lastSeq":5,"hasMore":true})", 5,
                          QStringLiteral("/online-orders"));
    const int before = m_cloud.requestCount(QStringLiteral("/online-orders"));
    pass();
    EXPECT_EQ(m_cloud.requestCount(QStringLiteral("/online-orders")), before + 1);
}

TEST_F(OnlineOrderServiceTest, DeliveredOrderIsPaidByItsMappedMethod)
{
    // A cash method is the sole one written here, which makes the two cases below go different
    // ways.
    write(m_database->paymentMethods(), {{QStringLiteral("name"), QStringLiteral("Nakit")},
                                         {QStringLiteral("kind"), QStringLiteral("CASH")}});
    // o1 is paid in cash and finds the cash method. o2 wants a card, for which there is no method,
    // and falls back to one of kind ONLINE.
    for (const auto& [id, paymentType, kind] :
         {std::tuple{QStringLiteral("o1"), QStringLiteral("CASH"), QStringLiteral("CASH")},
          std::tuple{QStringLiteral("o2"), QStringLiteral("CARD_ON_DELIVERY"), QStringLiteral("ONLINE")}}) {
        SCOPED_TRACE(id.toStdString());
        QJsonObject order = kebabOrder(id);
        order.insert(QStringLiteral("paymentType"), paymentType);
        m_orders.inject(order);
        pass();
        // The texts are asked for in the other language here, which gives the Turkish method name
        // checked at the end.
        const QString ticketId =
            ok(m_repository->acceptOrder(id, 15, OnlineTillTexts::forLanguage(true), userId));
        ok(m_repository->applyOrderAction(id, QStringLiteral("DELIVERED"), {}));
        pass(); // sends the actions; the close step pays
        const TicketSnapshot ticket = snapshot(ticketId);
        EXPECT_EQ(ticket.ticket.status, QStringLiteral("CLOSED"));
        // An ASSERT, because the next check reads payments[0].
        ASSERT_EQ(ticket.payments.size(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT kind FROM payment_methods WHERE id = ?"),
                        {ticket.payments[0].methodId})
                      .toText(),
                  kind);
    }
    // No card method: the platform's method, made once in the device's language.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM payment_methods WHERE kind = 'ONLINE' "
                                   "AND name = 'Platform Ödemesi'")),
              1);
}

TEST_F(OnlineOrderServiceTest, PlatformCancelVoidsTheTicketAfterTwoMinutesWithOneKitchenCancellation)
{
    m_orders.inject(kebabOrder(QStringLiteral("o1"), 2));
    pass();
    const QString ticketId =
        ok(m_repository->acceptOrder(QStringLiteral("o1"), 15, OnlineTillTexts::forLanguage(false), userId));
    // Tells the cloud about the acceptance before the platform cancels the order.
    pass();
    ASSERT_EQ(kitchenJobs(), 1);
    m_orders.setStatus(QStringLiteral("o1"), QStringLiteral("CANCELLED"));
    pass();
    EXPECT_EQ(orderStatus(QStringLiteral("o1")), QStringLiteral("CANCELLED"));
    EXPECT_EQ(snapshot(ticketId).ticket.status, QStringLiteral("OPEN")); // within the grace
    // Exactly the grace period is enough: the clock has not moved since the cancellation came in.
    m_clock->advance(OnlineOrderRepository::closeGraceMs);
    pass();
    EXPECT_EQ(snapshot(ticketId).ticket.status, QStringLiteral("CANCELLED"));
    // One job for the order and one for its cancellation.
    EXPECT_EQ(kitchenJobs(), 2);
    // The ticket is already cancelled, so a further pass prints no second cancellation.
    pass();
    EXPECT_EQ(kitchenJobs(), 2);
}

TEST_F(OnlineOrderServiceTest, CancelledOrderWithAPaymentNeedsAttention)
{
    write(m_database->paymentMethods(), {{QStringLiteral("name"), QStringLiteral("Nakit")},
                                         {QStringLiteral("kind"), QStringLiteral("CASH")}});
    m_orders.inject(kebabOrder(QStringLiteral("o1")));
    pass();
    const QString ticketId =
        ok(m_repository->acceptOrder(QStringLiteral("o1"), 15, OnlineTillTexts::forLanguage(false), userId));
    // Dereferenced without a check because the method was written at the top of the test.
    const PaymentMethod cash = *awaitTask(
        m_database->selectOne(m_database->paymentMethods(), QStringLiteral("WHERE kind = 'CASH'")));
    PaymentService payments(*m_service);
    // Pays 5000 of 25000, so the ticket stays open but now holds money.
    ok(payments.recordPayment(cash, Money(5000), ticketId, userId));
    m_orders.setStatus(QStringLiteral("o1"), QStringLiteral("CANCELLED"));
    pass();
    m_clock->advance(OnlineOrderRepository::closeGraceMs);
    pass();
    // The grace has passed as in the test before, yet the payment keeps the ticket from being
    // voided; it is left open and flagged for staff.
    EXPECT_EQ(snapshot(ticketId).ticket.status, QStringLiteral("OPEN"));

    QList<OnlineOrderEntry> entries;
    // Declared after entries and so destroyed before the list that the callback writes to.
    QObject receiver;
    m_repository->watchOnlineOrders(&receiver,
                                    [&entries](const QList<OnlineOrderEntry>& list) { entries = list; });
    ASSERT_TRUE(waitUntil([&entries] { return !entries.isEmpty(); }));
    EXPECT_TRUE(entries[0].needsAttention);
}

TEST_F(OnlineOrderServiceTest, StoreCallsSendOnlyWhatChanged)
{
    CloudClient cloud(m_cloud.baseUrl(), token, QStringLiteral("tr"), m_scheduler);
    // nullopt means "leave this as it is", so the request carries busy_minutes and no "open".
    const StoreStatus busy = StoreStatus::fromJson(awaitTask(updateStoreStatus(cloud, 30, std::nullopt)));
    ASSERT_EQ(m_orders.storeUpdates().size(), 1);
    EXPECT_EQ(m_orders.storeUpdates()[0], (QJsonObject{{QStringLiteral("busy_minutes"), 30}}));
    EXPECT_EQ(busy.busyMinutes, 30);
    ASSERT_EQ(busy.connections.size(), 1);
    EXPECT_EQ(busy.connections[0].ok(), true);

    // A false is a value to send, unlike nullopt, so the body has "open" and no minutes.
    awaitTask(updateStoreStatus(cloud, std::nullopt, false));
    EXPECT_EQ(m_orders.storeUpdates()[1], (QJsonObject{{QStringLiteral("open"), false}}));
    // Fetched anew, so it is the cloud's stored state that says closed, not the answer to the
    // update.
    EXPECT_FALSE(StoreStatus::fromJson(awaitTask(fetchStoreStatus(cloud))).open);
}

} // namespace

namespace {

// Single fields that are missing or of the wrong type fall back to a default, while a list with a
// wrong element is refused as a whole.
TEST(StoreStatusTest, ReadsDefaultsAndRefusesBrokenLists)
{
    // An empty object reads as an open store that is not busy, with the usual choices of minutes.
    const StoreStatus empty = StoreStatus::fromJson({});
    EXPECT_TRUE(empty.open);
    EXPECT_EQ(empty.busyMinutes, 0);
    EXPECT_EQ(empty.busyOptions, (QList<int>{15, 30, 45}));
    EXPECT_EQ(empty.busyDuration, 30);
    EXPECT_FALSE(empty.busyUntil);
    // Neither null nor text closes the store; a broken field leaves it open.
    for (const char* open : {R"({"open":null})", R"({"open":"no"})"})
        EXPECT_TRUE(StoreStatus::fromJson(QJsonDocument::fromJson(open).object()).open) << open;
    // A date without a time does not count as a moment and is read as no value.
    EXPECT_FALSE(
        StoreStatus::fromJson(QJsonDocument::fromJson(R"({"busyUntil":"2026-01-01"})").object()).busyUntil);
    // One bad element makes the list throw, even next to a good one such as 15; it is not skipped.
    for (const char* broken : {R"({"busyOptions":[15,"30"]})", R"({"connections":[1]})"})
        EXPECT_THROW(StoreStatus::fromJson(QJsonDocument::fromJson(broken).object()), FormatError) << broken;
}

} // namespace
