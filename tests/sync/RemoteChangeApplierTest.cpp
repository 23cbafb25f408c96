/*
 * Feeds change records to RemoteChangeApplier on throwaway databases, then compares the stored
 * rows, the outbox, the conflicts table and the saved clock with what should be there. The devices
 * of a test have separate databases but share one manual clock, so the order of two stamps is
 * decided by the test and not by real time. Changes come from two sources: local writes through a
 * device's context, read back from its outbox, or records built by hand with a chosen clock
 * offset. Pushed batches return accepted and rejected ids, while pulled pages run inside a
 * caller's transaction and report how far they got. A terminal stores and stays quiet, whereas the
 * hub also forwards, so many checks count new outbox rows.
 */
#include "sync/RemoteChangeApplier.h"

#include "SyncDbFixture.h"
#include "core/errors/FormatError.h"
#include "core/json/JsonDocumentReader.h"
#include "core/time/HlcTimestamp.h"
#include "core/time/UuidV7Generator.h"
#include "data/Connection.h"

#include <QDir>
#include <QJsonObject>

namespace {

// A device: its own database file, write context and applier.
struct Device
{
    // `hub` sets two things at once: the role the applier plays, and where the context's own
    // writes are queued. A hub queues for the cloud, any other device queues for the hub.
    Device(const QString& folder,
           const QString& id,
           const QString& branch,
           std::shared_ptr<ManualClock> clock,
           bool hub)
        : database(std::make_unique<AppDatabase>(folder))
        , context(std::make_unique<SyncWriteContext>(*database,
                                                     DeviceIdentity{id, branch},
                                                     hub ? OutboxTarget::cloud : OutboxTarget::hub,
                                                     clock))
        , applier(std::make_unique<RemoteChangeApplier>(*database, *context, hub, clock))
    {
    }

    // `params` is moved into the query, so a caller that needs its values afterwards must keep a
    // copy.
    QList<ResultRow> rows(const QString& sql, SqlParams params = {})
    {
        return awaitTask(database->query(sql, std::move(params)));
    }
    qint64 count(const QString& sql) { return awaitTask(database->queryValue(sql)).toInteger(); }

    // The changes of this device's outbox from `afterSeq` on, as a peer would receive them.
    QList<ChangeRecord> changes(qint64 afterSeq = 0)
    {
        // The bound is exclusive: with afterSeq 3 the first change returned is the one with seq 4.
        // Sorting by seq gives the peer the changes in the order they were queued.
        QList<ChangeRecord> result;
        for (const ResultRow& row :
             rows(QStringLiteral("SELECT * FROM outbox WHERE seq > ? ORDER BY seq"), {afterSeq})) {
            ChangeRecord change;
            change.changeId = row.value(u"change_id").text();
            change.table = row.value(u"table_name").text();
            change.rowId = row.value(u"row_id").text();
            change.op = row.value(u"op").text();
            change.hlc = row.value(u"hlc").text();
            // The outbox holds the payload as JSON text. It is put back into a full change object
            // and read by ChangeRecord::fromJson, so that the values get the same types as those
            // of a change that came over the network. Of the parsed record just `data` is kept, as
            // the other fields are already set from the row.
            const QJsonObject data = readJsonObject(row.value(u"payload_json").text().toUtf8());
            change.data = ChangeRecord::fromJson(QJsonObject{{QStringLiteral("changeId"), change.changeId},
                                                             {QStringLiteral("table"), change.table},
                                                             {QStringLiteral("rowId"), change.rowId},
                                                             {QStringLiteral("op"), change.op},
                                                             {QStringLiteral("hlc"), change.hlc},
                                                             {QStringLiteral("data"), data}})
                              .data;
            result.append(change);
        }
        return result;
    }

    // The order of these members matters. They are built from top to bottom, so the context and
    // the applier can dereference the pointers above them, and destroyed from bottom to top, so
    // the database goes last.
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<SyncWriteContext> context;
    std::unique_ptr<RemoteChangeApplier> applier;
};

// Builds the input of a local write, without id or clock: the tests hand it to recordUpsert, which
// returns the id of the row. A test passes an id of its own when two devices must write the same
// row.
ProductsCompanion product(const QString& name, qint64 price)
{
    ProductsCompanion changes;
    changes.categoryId = QStringLiteral("cat-1");
    changes.name = name;
    changes.basePrice = price;
    return changes;
}

// Googletest makes a new fixture for each test, so a test starts with an empty folder and its own
// clock. Devices are locals of the test body and are therefore closed before m_dir deletes their
// files.
class RemoteChangeApplierTest : public testing::Test
{
protected:
    // The name serves as folder and as the end of the device id, so two devices of one test need
    // different names or they would open the same folder. It also settles ties between devices:
    // with equal time and counter, the device named "b" beats the one named "a".
    std::unique_ptr<Device> makeDevice(const QString& name, bool hub)
    {
        const QString folder = m_dir.filePath(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and can't be
        // used in a function that returns one.
        EXPECT_TRUE(QDir().mkpath(folder));
        return std::make_unique<Device>(folder, QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-00000000000") + name,
                                        branch, m_clock, hub);
    }

    // The stamp is relative to the manual clock at the moment of the call. Two calls with the same
    // arguments give equal stamps until the clock is advanced, and a stamp made before an advance
    // falls behind by that many milliseconds.
    QString hlcAt(qint64 offsetMs, int counter = 0)
    {
        return HlcTimestamp(m_clock->nowMs() + offsetMs, counter, QStringLiteral("peer")).toString();
    }

    // Builds an UPSERT with a fresh change id, the way a peer would send it. The clock stands in
    // two places, in the record and in the row data, and the applier expects them to agree, so a
    // test that moves one has to move the other too, unless the mismatch is what it tests.
    ChangeRecord change(const QString& table, const QString& rowId, const QString& hlc, ValueMap data)
    {
        ChangeRecord record{newId(), table, rowId, QStringLiteral("UPSERT"), hlc, {}, std::nullopt};
        const ValueMap envelope{{QStringLiteral("id"), rowId},
                                {QStringLiteral("branch_id"), branch},
                                {QStringLiteral("created_at"), m_clock->nowMs()},
                                {QStringLiteral("updated_at"), m_clock->nowMs()},
                                {QStringLiteral("hlc"), hlc},
                                {QStringLiteral("origin_device_id"), QStringLiteral("peer")},
                                {QStringLiteral("deleted_at"), SqlValue()}};
        record.data = envelope;
        // The given data goes in after the envelope, so a test can replace an envelope column by
        // naming it.
        for (const auto& [name, value] : data)
            record.data.insert(name, value);
        return record;
    }

    // Status is the member the tests vary, as the applier checks it against the stored ticket. The
    // ticket number is the same for all tickets made here, so rows are told apart by their id.
    ValueMap ticketData(const QString& status)
    {
        return {{QStringLiteral("ticket_no"), QStringLiteral("T-1")},
                {QStringLiteral("type"), QStringLiteral("DINE_IN")},
                {QStringLiteral("status"), status},
                {QStringLiteral("opened_at"), m_clock->nowMs()}};
    }

    // The ticket id decides the fate of a payment, since the applier looks at the state of that
    // ticket. The other columns are fillers.
    ValueMap paymentData(const QString& ticketId)
    {
        return {{QStringLiteral("ticket_id"), ticketId},
                {QStringLiteral("method_id"), QStringLiteral("m1")},
                {QStringLiteral("amount"), 1000},
                {QStringLiteral("user_id"), QStringLiteral("u1")}};
    }

    // is_active is a JSON-style boolean on purpose: the applier must turn it into the 1 that the
    // database stores.
    ValueMap productData(const QString& name)
    {
        return {{QStringLiteral("category_id"), QStringLiteral("c")},
                {QStringLiteral("name"), name},
                {QStringLiteral("base_price"), 100},
                {QStringLiteral("is_active"), true}};
    }

    const QString branch = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000b1");
    // Removed with all its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
    // Shared by the devices and the helpers, so one advance() moves time for all of them together.
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
};

// Turns a whole table into text, with all columns, so that two devices compare equal only if
// clocks, origins and deletion marks match as well as names and prices. The sort makes the text
// independent of insertion order. Tables are sorted by id unless told otherwise; the outbox is
// sorted by seq, where the order itself is part of the check.
QString dump(Device& device, const QString& table, const QString& order = QStringLiteral("id"))
{
    QString text;
    for (const ResultRow& row :
         device.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, order))) {
        for (const SqlValue& value : row.values())
            text += value.toString() + QLatin1Char('|');
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

// Four devices get the same two sets of changes by different routes and must end with the same
// table, byte for byte. Devices c and d start empty and apply the sets in opposite orders, while a
// and b already hold their own writes and get just the other's.
TEST_F(RemoteChangeApplierTest, TwoDevicesEndIdenticalWhicheverOrderTheyExchange)
{
    auto a = makeDevice(QStringLiteral("a"), false);
    auto b = makeDevice(QStringLiteral("b"), false);
    // Same row on both: written by a first, by b 5 ms later (b wins on time).
    const QString shared =
        awaitTask(a->context->recordUpsert(a->database->products(), product(QStringLiteral("Çay"), 100)));
    // A row that exists on one side only, to show that rows without a rival are carried over too.
    awaitTask(a->context->recordUpsert(a->database->products(), product(QStringLiteral("Kahve"), 200)));
    m_clock->advance(5);
    awaitTask(
        b->context->recordUpsert(b->database->products(), product(QStringLiteral("Demli çay"), 150), shared));
    // A tie of time and counter: the greater node id ("...b" over "...a") wins.
    m_clock->advance(5);
    // Both devices stamp this row in a millisecond neither has used yet. That resets their
    // counters, which would otherwise differ because a has written two rows and b one, and leaves
    // the node id as the sole difference.
    const QString tied = newId();
    awaitTask(a->context->recordUpsert(a->database->products(), product(QStringLiteral("a's"), 1), tied));
    awaitTask(b->context->recordUpsert(b->database->products(), product(QStringLiteral("b's"), 2), tied));

    // Both outboxes are read before anything is exchanged, so the lists hold purely local writes.
    const QList<ChangeRecord> fromA = a->changes();
    const QList<ChangeRecord> fromB = b->changes();
    auto c = makeDevice(QStringLiteral("c"), false);
    auto d = makeDevice(QStringLiteral("d"), false);
    awaitTask(c->applier->applyIncomingChanges(fromA));
    awaitTask(c->applier->applyIncomingChanges(fromB));
    awaitTask(d->applier->applyIncomingChanges(fromB));
    awaitTask(d->applier->applyIncomingChanges(fromA));
    awaitTask(a->applier->applyIncomingChanges(fromB));
    awaitTask(b->applier->applyIncomingChanges(fromA));

    const QString expected = dump(*a, QStringLiteral("products"));
    EXPECT_EQ(dump(*b, QStringLiteral("products")), expected);
    EXPECT_EQ(dump(*c, QStringLiteral("products")), expected);
    EXPECT_EQ(dump(*d, QStringLiteral("products")), expected);
    // Three rows: the shared one, Kahve and the tied one. Two writes of the same id must merge
    // into one row.
    EXPECT_EQ(a->count(QStringLiteral("SELECT COUNT(*) FROM products")), 3);
    const auto names =
        a->rows(QStringLiteral("SELECT name FROM products WHERE id IN (?, ?) ORDER BY name"), {shared, tied});
    ASSERT_EQ(names.size(), 2);
    // Sorted by bytes, the capital D (0x44) comes before the small b (0x62), so the shared row is
    // first and the tied one second.
    EXPECT_EQ(names[0].at(0).text(), QStringLiteral("Demli çay"));
    EXPECT_EQ(names[1].at(0).text(), QStringLiteral("b's"));
    // Booleans arrive as true and are stored as 1.
    EXPECT_EQ(a->count(QStringLiteral("SELECT COUNT(*) FROM products WHERE is_active = 1")), 3);
}

// Sends one row four times with different clocks. A change that is equal to or older than the
// stored row leaves it alone, yet is still reported as accepted: acceptance means the change has
// been dealt with, not that it won.
TEST_F(RemoteChangeApplierTest, LastWriterWinsOnATerminal)
{
    auto terminal = makeDevice(QStringLiteral("t"), false);
    const QString id = newId();
    // Counter 3 leaves room below for an older change in the same millisecond: `older` uses
    // counter 2.
    const QString clock = hlcAt(0, 3);
    const ChangeRecord first =
        change(QStringLiteral("products"), id, clock, productData(QStringLiteral("Çay")));
    ChangeRecord equal =
        change(QStringLiteral("products"), id, clock, productData(QStringLiteral("Aynı saat")));
    ChangeRecord older =
        change(QStringLiteral("products"), id, hlcAt(0, 2), productData(QStringLiteral("Eski")));
    // One millisecond later with counter 0. Time is compared before the counter, so this beats the
    // stored stamp in spite of its counter of 3.
    ChangeRecord newer =
        change(QStringLiteral("products"), id, hlcAt(1), productData(QStringLiteral("Yeni")));
    // All three are in one batch, so the second and third are compared with a row written moments
    // earlier by the same call.
    const PushResponse response = awaitTask(terminal->applier->applyIncomingChanges({first, equal, older}));
    EXPECT_EQ(response.accepted, (QStringList{first.changeId, equal.changeId, older.changeId}));
    EXPECT_EQ(terminal->rows(QStringLiteral("SELECT name FROM products"))[0].at(0).text(),
              QStringLiteral("Çay"));
    awaitTask(terminal->applier->applyIncomingChanges({newer}));
    EXPECT_EQ(terminal->rows(QStringLiteral("SELECT name FROM products"))[0].at(0).text(),
              QStringLiteral("Yeni"));
    // A terminal neither records conflicts nor forwards anything.
    EXPECT_EQ(terminal->count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
}

// A change is recognised by its change id. A peer that got no answer can send its batch again, and
// the hub must answer as before without touching rows or forwarding twice.
TEST_F(RemoteChangeApplierTest, ReplayedBatchChangesNothingOnTheMainRegister)
{
    auto hub = makeDevice(QStringLiteral("h"), true);
    const QString ticket = newId();
    const QList<ChangeRecord> batch{
        change(QStringLiteral("products"), newId(), hlcAt(0), productData(QStringLiteral("Çay"))),
        change(QStringLiteral("tickets"), ticket, hlcAt(1), ticketData(QStringLiteral("OPEN")))};
    const PushResponse first = awaitTask(hub->applier->applyIncomingChanges(batch, DeviceMode::terminal));
    EXPECT_EQ(first.accepted.size(), 2);
    const auto forwarded =
        hub->rows(QStringLiteral("SELECT change_id, target, status FROM outbox ORDER BY seq"));
    // ASSERT stops the test here if the size is wrong, as indexing the list below would otherwise
    // run past its end.
    ASSERT_EQ(forwarded.size(), 2);
    // The hub forwards an applied change under its original id, queued for the cloud and not yet
    // sent.
    EXPECT_EQ(forwarded[0].at(0).text(), batch[0].changeId);
    EXPECT_EQ(forwarded[0].at(1).text(), QStringLiteral("CLOUD"));
    EXPECT_EQ(forwarded[0].at(2).text(), QStringLiteral("PENDING"));

    const QString before = dump(*hub, QStringLiteral("products")) + dump(*hub, QStringLiteral("tickets")) +
                           dump(*hub, QStringLiteral("outbox"), QStringLiteral("seq"));
    // Replayed, even with a newer clock and other data: accepted, not applied again.
    QList<ChangeRecord> replay = batch;
    // 500 ms newer, this would win over the stored ticket if clocks alone decided. The copy of the
    // clock in the data moves along, so a mismatch between the two can't be what holds the change
    // back.
    replay[1].hlc = hlcAt(500);
    replay[1].data.insert(QStringLiteral("hlc"), replay[1].hlc);
    replay[1].data.insert(QStringLiteral("status"), QStringLiteral("CLOSED"));
    const PushResponse second = awaitTask(hub->applier->applyIncomingChanges(replay, DeviceMode::terminal));
    EXPECT_EQ(second.accepted.size(), 2);
    EXPECT_TRUE(second.rejected.isEmpty());
    // The outbox is part of the comparison, so a replay that was forwarded a second time would
    // show up as well.
    EXPECT_EQ(dump(*hub, QStringLiteral("products")) + dump(*hub, QStringLiteral("tickets")) +
                  dump(*hub, QStringLiteral("outbox"), QStringLiteral("seq")),
              before);
}

// Runs a table of single changes against one hub. A refusal over who may write or which state is
// allowed makes the hub record a conflict and send out its own version with a newer clock, so that
// the sender's copy loses everywhere. A refusal for an unknown table or clock drift leaves no such
// trace.
TEST_F(RemoteChangeApplierTest, EachRefusalWithItsConflictAndRestampedRow)
{
    auto hub = makeDevice(QStringLiteral("h"), true);
    const QString productId = newId();
    const QString openTicket = newId();
    const QString closedTicket = newId();
    const QString cancelledTicket = newId();
    const QString paidTicket = newId();
    awaitTask(hub->applier->applyIncomingChanges(
        {change(QStringLiteral("products"), productId, hlcAt(0), productData(QStringLiteral("Çay"))),
         change(QStringLiteral("tickets"), openTicket, hlcAt(0), ticketData(QStringLiteral("OPEN"))),
         change(QStringLiteral("tickets"), closedTicket, hlcAt(0), ticketData(QStringLiteral("CLOSED"))),
         change(QStringLiteral("tickets"), cancelledTicket, hlcAt(0),
                ticketData(QStringLiteral("CANCELLED"))),
         change(QStringLiteral("tickets"), paidTicket, hlcAt(0), ticketData(QStringLiteral("PAID")))}));
    // Puts the stored rows 10 ms in the past, so the cases' stamps of hlcAt(0) and hlcAt(1) are
    // newer than the rows seeded above.
    m_clock->advance(10);

    // `reason` is empty when the change should be accepted. `reemitOp` is UPSERT when the hub
    // holds the row and sends it again, and DELETE when it has no such row and tells the sender to
    // drop it; it is read just for cases with a conflict.
    struct Case
    {
        const char* name;
        ChangeRecord change;
        DeviceMode sender;
        std::optional<QString> reason;
        bool conflict; // a conflicts row and a re-stamped row forwarded
        const char* reemitOp;
    };
    const QString missingProduct = newId();
    // The cases run in order on the same hub, so later ones rely on earlier refusals having left
    // the rows as they were: the cancelled ticket is still cancelled for "old change breaking a
    // rule", and the open one still takes a payment after "unknown status". That old change is 5
    // seconds behind the row and would lose on time anyway, but the rule is checked first, so it
    // is refused and not quietly accepted. A new ticket has no earlier status, so MERGED passes,
    // and a payment may arrive before its ticket is known.
    const Case cases[] = {
        {"unknown table", change(QStringLiteral("print_jobs"), newId(), hlcAt(0), {}), DeviceMode::terminal,
         QStringLiteral("UNKNOWN_TABLE"), false, ""},
        {"local table", change(QStringLiteral("outbox"), newId(), hlcAt(0), {}), DeviceMode::terminal,
         QStringLiteral("UNKNOWN_TABLE"), false, ""},
        {"drift",
         change(QStringLiteral("products"), productId, hlcAt(60001), productData(QStringLiteral("x"))),
         DeviceMode::terminal, QStringLiteral("CLOCK_DRIFT"), false, ""},
        {"waiter product",
         change(QStringLiteral("products"), productId, hlcAt(1), productData(QStringLiteral("x"))),
         DeviceMode::waiter, QStringLiteral("FORBIDDEN_TABLE"), true, "UPSERT"},
        {"waiter new product",
         change(QStringLiteral("products"), missingProduct, hlcAt(1), productData(QStringLiteral("x"))),
         DeviceMode::waiter, QStringLiteral("FORBIDDEN_TABLE"), true, "DELETE"},
        {"unknown status",
         change(QStringLiteral("tickets"), openTicket, hlcAt(1), ticketData(QStringLiteral("open"))),
         DeviceMode::waiter, QStringLiteral("UNKNOWN_STATUS"), true, "UPSERT"},
        {"cancelled to open",
         change(QStringLiteral("tickets"), cancelledTicket, hlcAt(1), ticketData(QStringLiteral("OPEN"))),
         DeviceMode::terminal, QStringLiteral("INVALID_TRANSITION"), true, "UPSERT"},
        {"old change breaking a rule",
         change(QStringLiteral("tickets"), cancelledTicket, hlcAt(-5000), ticketData(QStringLiteral("OPEN"))),
         DeviceMode::terminal, QStringLiteral("INVALID_TRANSITION"), true, "UPSERT"},
        {"closed to open",
         change(QStringLiteral("tickets"), closedTicket, hlcAt(1), ticketData(QStringLiteral("OPEN"))),
         DeviceMode::terminal, std::nullopt, false, ""},
        {"new ticket",
         change(QStringLiteral("tickets"), newId(), hlcAt(1), ticketData(QStringLiteral("MERGED"))),
         DeviceMode::waiter, std::nullopt, false, ""},
        {"payment on paid", change(QStringLiteral("payments"), newId(), hlcAt(1), paymentData(paidTicket)),
         DeviceMode::waiter, QStringLiteral("TICKET_NOT_ACTIVE"), true, "DELETE"},
        {"payment on open", change(QStringLiteral("payments"), newId(), hlcAt(1), paymentData(openTicket)),
         DeviceMode::waiter, std::nullopt, false, ""},
        {"payment on unknown ticket",
         change(QStringLiteral("payments"), newId(), hlcAt(1), paymentData(newId())), DeviceMode::waiter,
         std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, because conflicts and outbox rows pile up over the loop. The
        // largest seq acts as a bookmark: rows above it were queued by this case.
        const qint64 conflictsBefore = hub->count(QStringLiteral("SELECT COUNT(*) FROM conflicts"));
        const qint64 outboxBefore = hub->count(QStringLiteral("SELECT MAX(seq) FROM outbox"));
        const QString clockBefore =
            awaitTask(hub->database->queryValue(QStringLiteral("SELECT last_hlc FROM hlc_state"))).text();
        const PushResponse response = awaitTask(hub->applier->applyIncomingChanges({c.change}, c.sender));
        if (c.reason) {
            ASSERT_EQ(response.rejected.size(), 1);
            // The extra parentheses keep the comma inside the braces from being read as a
            // separator of macro arguments.
            EXPECT_EQ(response.rejected[0], (RejectedChange{c.change.changeId, *c.reason}));
        } else {
            EXPECT_EQ(response.accepted, QStringList{c.change.changeId});
        }
        const auto conflicts =
            hub->rows(QStringLiteral("SELECT * FROM conflicts ORDER BY rowid DESC LIMIT 1"));
        const auto forwarded =
            hub->rows(QStringLiteral("SELECT * FROM outbox WHERE seq > ? ORDER BY seq"), {outboxBefore});
        if (c.conflict) {
            EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM conflicts")), conflictsBefore + 1);
            ASSERT_EQ(conflicts.size(), 1);
            EXPECT_EQ(conflicts[0].value(u"reason").text(), *c.reason);
            EXPECT_EQ(conflicts[0].value(u"row_id").text(), c.change.rowId);
            // The local payload is missing exactly when the hub had no row to set against the
            // refused one, which is also when it forwards a DELETE.
            EXPECT_EQ(conflicts[0].value(u"local_payload_json").isNull(),
                      QString::fromLatin1(c.reemitOp) == QStringLiteral("DELETE"));
            ASSERT_EQ(forwarded.size(), 1);
            EXPECT_EQ(forwarded[0].value(u"op").text(), QString::fromLatin1(c.reemitOp));
            // What goes out is a write of the hub itself, not the refused change passed on, so it
            // needs an id of its own.
            EXPECT_NE(forwarded[0].value(u"change_id").text(), c.change.changeId);
            // The re-stamped row is newer than the refused change and is what the row now holds.
            const QString stamp = forwarded[0].value(u"hlc").text();
            // isNewerHlc asks whether its second argument is newer than its first. The stamp has
            // to beat the refused change, or the sender would keep its own version under last
            // writer wins.
            EXPECT_TRUE(isNewerHlc(c.change.hlc, stamp));
            const auto stored = hub->rows(
                QStringLiteral("SELECT hlc, deleted_at FROM \"%1\" WHERE id = ?").arg(c.change.table),
                {c.change.rowId});
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(stored[0].at(0).text(), stamp);
            // For a DELETE the refused row is kept on the hub as a deleted one, so it exists with
            // deleted_at set.
            EXPECT_EQ(stored[0].at(1).isNull(), QString::fromLatin1(c.reemitOp) == QStringLiteral("UPSERT"));
        } else {
            EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM conflicts")), conflictsBefore);
            // Without a conflict, an accepted change is forwarded once and a refused one not at
            // all.
            EXPECT_EQ(forwarded.size(), c.reason ? 0 : 1);
        }
        // Merging a stamp that is 60001 ms ahead would pull the hub's own clock forward and pass
        // the error on with its next writes, so the saved clock must not move. An empty reason
        // compares unequal here, so accepted cases skip the check.
        if (c.reason == QStringLiteral("CLOCK_DRIFT")) {
            EXPECT_EQ(
                awaitTask(hub->database->queryValue(QStringLiteral("SELECT last_hlc FROM hlc_state"))).text(),
                clockBefore);
        }
    }
}

// Separates broken changes from refused ones. When a change can't be read as a change at all, the
// call throws FormatError and the sound change beside it is dropped too, unlike a refusal, which
// concerns one change.
TEST_F(RemoteChangeApplierTest, MalformedChangesFailTheWholeBatchWithoutWriting)
{
    auto hub = makeDevice(QStringLiteral("h"), true);
    const ChangeRecord good =
        change(QStringLiteral("products"), newId(), hlcAt(0), productData(QStringLiteral("Çay")));
    ChangeRecord badClock = change(QStringLiteral("products"), newId(), QStringLiteral("not a clock"),
                                   productData(QStringLiteral("x")));
    ChangeRecord badColumn =
        change(QStringLiteral("products"), newId(), hlcAt(0), productData(QStringLiteral("x")));
    // Column names can't be bound as SQL parameters, and the quote in this one would end a quoted
    // identifier. It has to fail as a format error before it becomes part of a statement.
    badColumn.data.insert(QStringLiteral("name\" = 1; DROP TABLE products; --"), 1);
    ChangeRecord otherId =
        change(QStringLiteral("products"), newId(), hlcAt(0), productData(QStringLiteral("x")));
    // The row id in the data now contradicts the one in the record, so it is unclear which row is
    // meant.
    otherId.data.insert(QStringLiteral("id"), newId());
    ChangeRecord noStatus =
        change(QStringLiteral("tickets"), newId(), hlcAt(0), ticketData(QStringLiteral("OPEN")));
    // Missing altogether, which is a format error; a status that is present but unknown is a
    // refusal, as in the test before.
    noStatus.data.remove(u"status");
    ChangeRecord noTicket =
        change(QStringLiteral("payments"), newId(), hlcAt(0), paymentData(QStringLiteral("t")));
    noTicket.data.remove(u"ticket_id");
    struct Case
    {
        const char* name;
        ChangeRecord change;
    };
    const Case cases[] = {{"clock", badClock},
                          {"column", badColumn},
                          {"row id", otherId},
                          {"status", noStatus},
                          {"ticket id", noTicket}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good change comes first, so anything written before the bad one is reached would be
        // seen in the counts. The same good change serves all cases, which works because a failed
        // batch leaves no trace of its ids.
        EXPECT_THROW(awaitTask(hub->applier->applyIncomingChanges({good, c.change}, DeviceMode::terminal)),
                     FormatError);
        EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
        EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
        // No row here means that not even the clock of the good change was merged.
        EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM hlc_state")), 0);
    }
}

namespace {

// The change as it crosses the network, with the JSON text of one data member replaced by `raw`:
// values that no ValueMap holds, such as integers beyond 64 bits or lone surrogates.
ChangeRecord overTheWire(ChangeRecord change, const QString& column, const QByteArray& raw)
{
    // The placeholder goes in as a string and is replaced together with its quotes, so `raw` must
    // be complete JSON: a number stands bare, a string brings its own quotes. For base_price,
    // "@@raw@@" becomes 123456789012345678901234 without quotes. Parsing the text again then shows
    // what the reader makes of such a value.
    change.data.insert(column, QStringLiteral("@@raw@@"));
    QByteArray text = change.toJson();
    text.replace("\"@@raw@@\"", raw);
    return ChangeRecord::fromJson(readJsonObject(text));
}

} // namespace

// Puts one unacceptable change between two sound ones. The middle one is refused with its reason,
// the neighbours are applied and forwarded, and unlike the refusals that re-stamp a row, these
// leave no conflict and no row behind.
TEST_F(RemoteChangeApplierTest, HostileChangesAreRefusedAloneWhileTheirBatchApplies)
{
    auto hub = makeDevice(QStringLiteral("h"), true);
    // Hides the free function product() within this test: it returns a whole change with a new row
    // id, not the input of a local write.
    const auto product = [this](const QString& hlc) {
        return change(QStringLiteral("products"), newId(), hlc, productData(QStringLiteral("Çay")));
    };
    // Changes the row data and leaves the record's own fields alone. Used on "hlc", it therefore
    // makes the two copies of the clock disagree. The record is taken by value, so the caller's
    // stays as it was.
    const auto with = [](ChangeRecord record, const QString& column, SqlValue value) {
        record.data.insert(column, std::move(value));
        return record;
    };
    const QString name = QStringLiteral("name");
    const QString price = QStringLiteral("base_price");
    // 30 seconds ahead is still within the allowed drift, so the counter alone is the reason for
    // the refusal: at 65535 there is no higher value for the merged clock to take.
    ChangeRecord overflow = product(hlcAt(30000, 65535));

    struct Case
    {
        const char* name;
        ChangeRecord change;
        const char* reason;
    };
    // Values are refused and not converted: 1.5 is not rounded, 5 does not become text and 2 does
    // not count as true. The wrong row clock matters because a row stored with a stamp one hour
    // ahead would beat ordinary changes for that hour. The surrogate case uses a raw string so
    // that the backslash reaches the JSON parser.
    const Case cases[] = {
        {"row clock far ahead of its change", with(product(hlcAt(0)), QStringLiteral("hlc"), hlcAt(3600000)),
         "CLOCK_MISMATCH"},
        {"row clock that is no clock",
         with(product(hlcAt(0)), QStringLiteral("hlc"), QStringLiteral("garbage")), "CLOCK_MISMATCH"},
        {"clock at the last counter value", overflow, "CLOCK_OVERFLOW"},
        {"text in a money column", with(product(hlcAt(0)), price, QStringLiteral("abc")), "INVALID_VALUE"},
        {"fraction in a money column", with(product(hlcAt(0)), price, 1.5), "INVALID_VALUE"},
        {"integer beyond 64 bits", overTheWire(product(hlcAt(0)), price, "123456789012345678901234"),
         "INVALID_VALUE"},
        {"lone surrogate", overTheWire(product(hlcAt(0)), name, R"("tea \ud800")"), "INVALID_VALUE"},
        {"number in a text column", with(product(hlcAt(0)), name, 5), "INVALID_VALUE"},
        {"two in a boolean column", with(product(hlcAt(0)), QStringLiteral("is_active"), 2), "INVALID_VALUE"},
        {"null in a required column", with(product(hlcAt(0)), name, SqlValue()), "INVALID_VALUE"},
        {"row of another branch", with(product(hlcAt(0)), QStringLiteral("branch_id"), newId()),
         "WRONG_BRANCH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so each pass has new ids. The changes in the table were stamped
        // before the first pass and fall 5 ms further behind with each one.
        const ChangeRecord before = product(hlcAt(0));
        const ChangeRecord after = product(hlcAt(1));
        const qint64 products = hub->count(QStringLiteral("SELECT COUNT(*) FROM products"));
        const qint64 forwarded = hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox"));
        const PushResponse response =
            awaitTask(hub->applier->applyIncomingChanges({before, c.change, after}, DeviceMode::terminal));
        EXPECT_EQ(response.accepted, (QStringList{before.changeId, after.changeId}));
        EXPECT_EQ(response.rejected,
                  QList<RejectedChange>{(RejectedChange{c.change.changeId, QString::fromLatin1(c.reason)})});
        EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM products")), products + 2);
        // Not even a deleted row is kept under the refused id.
        EXPECT_TRUE(
            hub->rows(QStringLiteral("SELECT 1 FROM products WHERE id = ?"), {c.change.rowId}).isEmpty());
        EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox")), forwarded + 2);
        EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM conflicts")), 0);

        // The row it named takes a sound change afterwards.
        ChangeRecord repaired = change(QStringLiteral("products"), c.change.rowId, hlcAt(2),
                                       productData(QStringLiteral("Demli")));
        const PushResponse later =
            awaitTask(hub->applier->applyIncomingChanges({repaired}, DeviceMode::terminal));
        EXPECT_EQ(later.accepted, QStringList{repaired.changeId});
        // Moves past the latest stamp of this pass, which was 2 ms ahead.
        m_clock->advance(5);
    }
}

// Covers the second way in, where a device reads a page from a feed. Refused changes are skipped
// as in a push, but a change too far ahead ends the page at its index, and nothing after it is
// applied.
TEST_F(RemoteChangeApplierTest, APulledPageRefusesHostileChangesAloneAndStopsBeforeDrift)
{
    struct Case
    {
        const char* name;
        PulledFeed feed;
        bool hub;
        const char* queuedAs; // the status of the written changes' outbox rows; none on a terminal
    };
    const Case cases[] = {
        {"a terminal reading the main register", PulledFeed::mainRegister, false, nullptr},
        {"the main register reading the cloud", PulledFeed::cloud, true, "SENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the cases different folders: the first letter of the name followed by the number
        // of the feed.
        auto device = makeDevice(QString::fromLatin1(c.name).left(1) + QString::number(int(c.feed)), c.hub);
        const auto product = [this](const QString& hlc) {
            return change(QStringLiteral("products"), newId(), hlc, productData(QStringLiteral("Çay")));
        };
        ChangeRecord foreign = product(hlcAt(0));
        foreign.data.insert(QStringLiteral("branch_id"), newId());
        ChangeRecord restamped = product(hlcAt(0));
        restamped.data.insert(QStringLiteral("hlc"), hlcAt(3600000));
        // Indexes 0 and 3 are sound, 1 and 2 are refused, 4 is two minutes ahead and stops the
        // page. Index 5 would be fine by itself but is never reached, which leaves two written
        // rows.
        const QList<ChangeRecord> page = {
            product(hlcAt(0)),      foreign,          restamped, product(hlcAt(1)),
            product(hlcAt(120000)), product(hlcAt(2))};

        // applyPulledPage works on the connection of a transaction opened by the caller. The
        // function is kept in a variable so that the same page can be read twice.
        std::function<PulledPageResult(Connection&)> apply = [&device, &page,
                                                              feed = c.feed](Connection& connection) {
            return device->applier->applyPulledPage(connection, page, feed);
        };
        const PulledPageResult result = awaitTask(device->database->transaction(apply));
        EXPECT_EQ(result.written, 2);
        EXPECT_EQ(result.refused, (QList<RejectedChange>{
                                      RejectedChange{foreign.changeId, QStringLiteral("WRONG_BRANCH")},
                                      RejectedChange{restamped.changeId, QStringLiteral("CLOCK_MISMATCH")}}));
        EXPECT_EQ(result.driftAt, std::optional<qsizetype>(4));
        // The distance is reported along with the index, so the caller can tell how far ahead the
        // change is.
        EXPECT_GT(result.aheadMs, 60000);
        EXPECT_EQ(device->count(QStringLiteral("SELECT COUNT(*) FROM products")), 2);
        const QList<ResultRow> queued =
            device->rows(QStringLiteral("SELECT status, change_id FROM outbox ORDER BY seq"));
        // A terminal queues nothing for changes it pulled, so the rest of the pass concerns the
        // hub.
        if (!c.queuedAs) {
            EXPECT_TRUE(queued.isEmpty());
            continue;
        }
        ASSERT_EQ(queued.size(), 2);
        // The hub does record what it read from the cloud, but as already sent. As PENDING, like a
        // terminal's push, it would go back to where it came from.
        EXPECT_EQ(queued[0].at(0).text(), QString::fromLatin1(c.queuedAs));
        EXPECT_EQ(queued[1].at(1).text(), page[3].changeId);
        // The page read again writes nothing twice.
        EXPECT_EQ(awaitTask(device->database->transaction(apply)).written, 0);
    }
}

// Receives a stamp one below the largest counter. Merging it brings the terminal's clock to (now +
// 30000, 65535), so the next local stamp has no counter left in that millisecond and moves on to
// (now + 30001, 0).
TEST_F(RemoteChangeApplierTest, AClockLeftAtTheEndOfItsCounterStopsNeitherWritesNorLaterChanges)
{
    auto terminal = makeDevice(QStringLiteral("t"), false);
    const ChangeRecord ahead =
        change(QStringLiteral("products"), newId(), hlcAt(30000, 65534), productData(QStringLiteral("Çay")));
    EXPECT_EQ(awaitTask(terminal->applier->applyIncomingChanges({ahead})).accepted,
              QStringList{ahead.changeId});

    // The next local stamp takes the following millisecond instead of failing.
    const QString id = awaitTask(terminal->context->recordUpsert(terminal->database->products(),
                                                                 product(QStringLiteral("Kahve"), 10)));
    const HlcTimestamp stamp = parseHlc(
        terminal->rows(QStringLiteral("SELECT hlc FROM products WHERE id = ?"), {id})[0].at(0).text());
    EXPECT_EQ(stamp.physicalMs(), m_clock->nowMs() + 30001);
    EXPECT_EQ(stamp.counter(), 0);
    // The carried-over stamp must still sort after the one received, although its counter went
    // back to 0.
    EXPECT_TRUE(isNewerHlc(ahead.hlc, stamp.toString()));

    // A peer's ordinary change still merges and applies.
    const ChangeRecord ordinary =
        change(QStringLiteral("products"), newId(), hlcAt(0), productData(QStringLiteral("Su")));
    EXPECT_EQ(awaitTask(terminal->applier->applyIncomingChanges({ordinary})).accepted,
              QStringList{ordinary.changeId});
    EXPECT_EQ(terminal->count(QStringLiteral("SELECT COUNT(*) FROM products")), 3);
}

// Two devices can create a row for the same key under different ids, and a unique key leaves room
// for one. The row with the newer clock must win whichever arrives first, and the loser is
// recorded as a conflict. This is run for a single-column key, a key of four columns and an order
// whose other columns differ too.
TEST_F(RemoteChangeApplierTest, RowsCollidingOnAUniqueKeySettleAlikeInEitherOrder)
{
    struct Case
    {
        const char* table;
        ValueMap older;
        ValueMap newer;
    };
    // Reads the literals as UTF-8, since some contain Turkish letters.
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    const Case cases[] = {
        {"settings",
         {{s("key"), s("currency")}, {s("value"), s("TRY")}},
         {{s("key"), s("currency")}, {s("value"), s("EUR")}}},
        {"languages",
         {{s("code"), s("tr")}, {s("name"), s("Türkçe")}},
         {{s("code"), s("tr")}, {s("name"), s("Turkish")}}},
        {"translations",
         {{s("entity_type"), s("product")},
          {s("entity_id"), s("p1")},
          {s("field"), s("name")},
          {s("locale"), s("en")},
          {s("value"), s("Tea")}},
         {{s("entity_type"), s("product")},
          {s("entity_id"), s("p1")},
          {s("field"), s("name")},
          {s("locale"), s("en")},
          {s("value"), s("Black tea")}}},
        {"online_orders",
         {{s("backend_order_id"), s("B-1")},
          {s("platform"), s("p")},
          {s("external_code"), s("X-1")},
          {s("status"), s("RECEIVED")},
          {s("total"), 1000},
          {s("unified_payload_json"), s("{}")},
          {s("received_at"), 1}},
         {{s("backend_order_id"), s("B-1")},
          {s("platform"), s("p")},
          {s("external_code"), s("X-2")},
          {s("status"), s("RECEIVED")},
          {s("total"), 1200},
          {s("unified_payload_json"), s("{}")},
          {s("received_at"), 2}}},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(c.table);
        // Each device made its own row of the key, one a minute before the other.
        const ChangeRecord older = change(table, newId(), hlcAt(-60000), c.older);
        const ChangeRecord newer = change(table, newId(), hlcAt(0), c.newer);
        // The table name is part of the device name, so each case gets empty databases. One device
        // is a terminal and the other a hub, which shows that the outcome doesn't depend on the
        // role.
        auto a = makeDevice(QStringLiteral("a") + table, false);
        auto b = makeDevice(QStringLiteral("b") + table, true);
        // Device a gets the older row first, in calls of its own, and has to replace it. Device b
        // gets both in one batch, newer first, and has to turn the older one away. Both changes
        // count as accepted either way.
        for (const ChangeRecord& first : {older, newer})
            EXPECT_EQ(awaitTask(a->applier->applyIncomingChanges({first})).accepted,
                      QStringList{first.changeId});
        EXPECT_EQ(awaitTask(b->applier->applyIncomingChanges({newer, older})).accepted,
                  (QStringList{newer.changeId, older.changeId}));

        EXPECT_EQ(dump(*a, table), dump(*b, table));
        // There is no filter on deleted_at: the loser is gone from the table, not merely marked as
        // deleted.
        const auto kept = a->rows(QStringLiteral("SELECT id FROM \"%1\"").arg(table));
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept[0].at(0).text(), newer.rowId);
        // Nothing went silently: each device recorded the row that lost the key.
        for (auto* device : {a.get(), b.get()}) {
            const auto conflicts = device->rows(QStringLiteral("SELECT * FROM conflicts"));
            ASSERT_EQ(conflicts.size(), 1);
            EXPECT_EQ(conflicts[0].value(u"reason").text(), QStringLiteral("DUPLICATE_KEY"));
            EXPECT_EQ(conflicts[0].value(u"table_name").text(), table);
            // Which row is local and which is remote depends on the order of arrival, so the two
            // payloads are joined and searched for both ids.
            const QString payloads = conflicts[0].value(u"local_payload_json").toText() +
                                     conflicts[0].value(u"remote_payload_json").text();
            EXPECT_TRUE(payloads.contains(older.rowId));
            EXPECT_TRUE(payloads.contains(newer.rowId));
        }
    }
}

// The same rule with a local row written through the context and not received from a peer: the
// incoming row is a minute older, so the terminal keeps its id and value.
TEST_F(RemoteChangeApplierTest, AnOlderRowOfTheSameSettingLeavesTheLocalOneInPlace)
{
    auto terminal = makeDevice(QStringLiteral("t"), false);
    SettingsCompanion local;
    local.key = QStringLiteral("printer.copies");
    local.value = QStringLiteral("2");
    const QString localId = awaitTask(terminal->context->recordUpsert(terminal->database->settings(), local));

    const ChangeRecord older = change(QStringLiteral("settings"), newId(), hlcAt(-60000),
                                      {{QStringLiteral("key"), QStringLiteral("printer.copies")},
                                       {QStringLiteral("value"), QStringLiteral("1")}});
    EXPECT_EQ(awaitTask(terminal->applier->applyIncomingChanges({older})).accepted,
              QStringList{older.changeId});
    const auto rows = terminal->rows(QStringLiteral("SELECT id, value FROM settings"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].at(0).text(), localId);
    EXPECT_EQ(rows[0].at(1).text(), QStringLiteral("2"));
    // The incoming change is accepted and has no effect on the setting, so the conflict row is
    // what remains to show that it came.
    EXPECT_EQ(
        terminal->count(QStringLiteral("SELECT COUNT(*) FROM conflicts WHERE reason = 'DUPLICATE_KEY'")), 1);
}

// A refused new row is normally kept as deleted and sent out as a DELETE. Here that row would
// share its key with a live one and, being 5 ms newer, would push it out. So the hub stores and
// forwards nothing and just records the conflict.
TEST_F(RemoteChangeApplierTest, ARefusedNewRowNeverTakesAUniqueKeyFromAnother)
{
    auto hub = makeDevice(QStringLiteral("h"), true);
    const ValueMap setting{{QStringLiteral("key"), QStringLiteral("currency")},
                           {QStringLiteral("value"), QStringLiteral("TRY")}};
    const ChangeRecord held = change(QStringLiteral("settings"), newId(), hlcAt(0), setting);
    awaitTask(hub->applier->applyIncomingChanges({held}, DeviceMode::terminal));
    // Counted after the first change was forwarded, so the last check sees the refused push alone.
    const qint64 forwarded = hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox"));

    // A waiter may not write settings: its row is refused, and being kept as deleted would take
    // the key of the row the main register holds.
    const ChangeRecord pushed = change(QStringLiteral("settings"), newId(), hlcAt(5), setting);
    const PushResponse response = awaitTask(hub->applier->applyIncomingChanges({pushed}, DeviceMode::waiter));
    EXPECT_EQ(response.rejected,
              QList<RejectedChange>{(RejectedChange{pushed.changeId, QStringLiteral("FORBIDDEN_TABLE")})});
    const auto rows = hub->rows(QStringLiteral("SELECT id, deleted_at FROM settings"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].at(0).text(), held.rowId);
    // The held row is still live: the refusal has neither replaced it nor marked it as deleted.
    EXPECT_TRUE(rows[0].at(1).isNull());
    EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM conflicts WHERE reason = 'FORBIDDEN_TABLE'")),
              1);
    EXPECT_EQ(hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox")), forwarded);
}
