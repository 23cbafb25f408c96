/*
 * Checks that a replicated write changes three things together: the row with its envelope columns,
 * one outbox entry with the whole row as payload, and the stored clock. The tests write through
 * the context, then read the tables with plain SQL and compare the three. Failures are provoked
 * before, inside and around a transaction to show that none of the three is left behind alone.
 * awaitTask passes on an exception thrown by the awaited work, which is what the EXPECT_THROW and
 * try blocks rely on.
 */
#include "sync/SyncWriteContext.h"

#include "SyncDbFixture.h"
#include "core/errors/InvalidArgument.h"
#include "core/errors/StateError.h"
#include "core/json/JsonDocumentReader.h"
#include "core/time/ClockDriftException.h"
#include "core/time/HlcTimestamp.h"
#include "data/Connection.h"
#include "data/InvalidDataError.h"
#include "sync/RowPayload.h"

#include <QJsonObject>

namespace {

// Names only three columns and no id, so an insert has to generate the id and fill in the rest,
// and an update with it leaves the other columns as they were.
ProductsCompanion tea(qint64 price = 1250)
{
    ProductsCompanion changes;
    changes.categoryId = QStringLiteral("cat-1");
    changes.name = QStringLiteral("Çay");
    changes.basePrice = price;
    return changes;
}

class SyncWriteContextTest : public SyncDbFixture
{
};

} // namespace

TEST_F(SyncWriteContextTest, UpsertStampsTheEnvelopeAndQueuesOnePendingOutboxRow)
{
    // The clock stands still until a test advances it, so the times below can be compared for
    // equality and not just for a range.
    const qint64 now = m_clock->nowMs();
    const QString id = awaitTask(m_context->recordUpsert(m_database->products(), tea()));

    const auto rows = query(QStringLiteral("SELECT * FROM products"));
    ASSERT_EQ(rows.size(), 1);
    const ResultRow& row = rows.front();
    EXPECT_EQ(row.value(u"id").text(), id);
    // 36 is the length of a UUID written as text: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(row.value(u"branch_id").text(), branchId);
    EXPECT_EQ(row.value(u"created_at").integer(), now);
    EXPECT_EQ(row.value(u"updated_at").integer(), now);
    EXPECT_EQ(row.value(u"origin_device_id").text(), deviceId);
    EXPECT_TRUE(row.value(u"deleted_at").isNull());
    const HlcTimestamp stamp = parseHlc(row.value(u"hlc").text());
    EXPECT_EQ(stamp.nodeId(), deviceId);
    EXPECT_EQ(stamp.physicalMs(), now);
    // The clock is stored with the write it stamped, so a later start can continue from it.
    EXPECT_EQ(storedClock().text(), row.value(u"hlc").text());

    const auto outbox = query(QStringLiteral("SELECT * FROM outbox"));
    ASSERT_EQ(outbox.size(), 1);
    const ResultRow& entry = outbox.front();
    EXPECT_EQ(entry.value(u"table_name").text(), QStringLiteral("products"));
    EXPECT_EQ(entry.value(u"row_id").text(), id);
    EXPECT_EQ(entry.value(u"op").text(), QStringLiteral("UPSERT"));
    EXPECT_EQ(entry.value(u"hlc").text(), row.value(u"hlc").text());
    EXPECT_EQ(entry.value(u"target").text(), QStringLiteral("CLOUD"));
    EXPECT_EQ(entry.value(u"status").text(), QStringLiteral("PENDING"));
    EXPECT_EQ(entry.value(u"attempts").integer(), 0);
    EXPECT_EQ(entry.value(u"created_at").integer(), now);
    EXPECT_EQ(entry.value(u"change_id").text().size(), 36);
    // A change has an id of its own, because one row can be changed many times.
    EXPECT_NE(entry.value(u"change_id").text(), id);

    // The payload is the whole row, in column order, the boolean as true.
    const QString expectedPayload =
        QStringLiteral(R"({"id":"%1","branch_id":"%2","created_at":%3,"updated_at":%3,"hlc":"%4",)"
                       R"("origin_device_id":"%5","deleted_at":null,"category_id":"cat-1","name":"Çay",)"
                       R"("barcode":null,"image_path":null,"base_price":1250,"kdv_rate_bp":null,)"
                       R"("is_active":true,"sort_order":0})")
            .arg(id, branchId, QString::number(now), row.value(u"hlc").text(), deviceId);
    // Compared as text and not as parsed JSON, so column order, explicit nulls and the absence of
    // spaces count too. The third placeholder fills both created_at and updated_at, as a first
    // write gives them the same time.
    EXPECT_EQ(entry.value(u"payload_json").text(), expectedPayload);
}

TEST_F(SyncWriteContextTest, LaterUpsertKeepsCreationAndBranchAndStampsIncreasing)
{
    const qint64 created = m_clock->nowMs();
    const QString id = awaitTask(m_context->recordUpsert(m_database->products(), tea()));
    ProductsCompanion change;
    change.basePrice = 1500;
    // A ValueMap can name any column, envelope columns included. Only base_price may take effect
    // here; the other four must be replaced or kept by the context, whatever the caller passes.
    const ValueMap smuggled{{QStringLiteral("base_price"), 1500},
                            {QStringLiteral("created_at"), 5},
                            {QStringLiteral("branch_id"), QStringLiteral("other")},
                            {QStringLiteral("origin_device_id"), QStringLiteral("someone")},
                            {QStringLiteral("hlc"), QStringLiteral("forged")}};
    // Same millisecond, then later.
    awaitTask(m_context->recordUpsert(m_database->products(), change, id));
    // The first two writes share a millisecond, so only the counter in the stamp can order them;
    // the third gets a later time. updated_at must therefore end at created + 10.
    m_clock->advance(10);
    awaitTask(m_context->recordUpsert(m_database->products(), smuggled, id));

    const auto rows = query(QStringLiteral("SELECT * FROM products"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"created_at").integer(), created);
    EXPECT_EQ(rows[0].value(u"updated_at").integer(), created + 10);
    EXPECT_EQ(rows[0].value(u"branch_id").text(), branchId);
    EXPECT_EQ(rows[0].value(u"origin_device_id").text(), deviceId);
    EXPECT_EQ(rows[0].value(u"name").text(), QStringLiteral("Çay")); // absent columns stay
    EXPECT_EQ(rows[0].value(u"base_price").integer(), 1500);

    const auto outbox = query(QStringLiteral("SELECT seq, change_id, hlc FROM outbox ORDER BY seq"));
    ASSERT_EQ(outbox.size(), 3);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(outbox[i - 1].value(u"seq").integer(), outbox[i].value(u"seq").integer());
        // Stamps are compared as strings here, so their text form must sort in the same order as
        // the stamps themselves.
        EXPECT_LT(outbox[i - 1].value(u"hlc").text(), outbox[i].value(u"hlc").text());
        EXPECT_NE(outbox[i - 1].value(u"change_id").text(), outbox[i].value(u"change_id").text());
    }
    // The row carries the stamp of its latest change, the third entry, and not the forged one.
    EXPECT_EQ(rows[0].value(u"hlc").text(), outbox[2].value(u"hlc").text());

    // A change of a few columns carries the whole row as stored after it, kept columns included.
    const QJsonObject payload =
        readJsonObject(query(QStringLiteral("SELECT payload_json FROM outbox ORDER BY seq DESC LIMIT 1"))[0]
                           .value(u"payload_json")
                           .text()
                           .toUtf8());
    EXPECT_EQ(payload.value(QStringLiteral("name")).toString(), QStringLiteral("Çay"));
    EXPECT_EQ(payload.value(QStringLiteral("created_at")).toInteger(), created);
    EXPECT_EQ(payload.value(QStringLiteral("base_price")).toInteger(), 1500);
    EXPECT_EQ(payload.value(QStringLiteral("hlc")).toString(), rows[0].value(u"hlc").text());
}

TEST_F(SyncWriteContextTest, SoftDeleteQueuesADeleteAndAMissingRowLeavesNoTrace)
{
    const QString id = awaitTask(m_context->recordUpsert(m_database->products(), tea()));
    m_clock->advance(7);
    awaitTask(m_context->softDeleteRow(m_database->products(), id));
    const auto entry = query(QStringLiteral("SELECT op, payload_json FROM outbox ORDER BY seq DESC LIMIT 1"));
    ASSERT_EQ(entry.size(), 1);
    EXPECT_EQ(entry[0].value(u"op").text(), QStringLiteral("DELETE"));
    const QJsonObject payload = readJsonObject(entry[0].value(u"payload_json").text().toUtf8());
    // The clock was moved by 7 after the insert, so this tells the time of deletion from the time
    // of creation.
    EXPECT_EQ(payload.value(QStringLiteral("deleted_at")).toInteger(), m_clock->nowMs());

    // An upsert does not bring a deleted row back unless it clears deleted_at.
    awaitTask(m_context->recordUpsert(m_database->products(), tea(99), id));
    // tea(99) does not name deleted_at, and columns that are not named keep their stored value, so
    // the row stays deleted.
    EXPECT_FALSE(value(QStringLiteral("SELECT deleted_at FROM products")).isNull());

    // Taken just before the failing call, so that the checks after it show that neither a stamp
    // nor an outbox entry was kept.
    const SqlValue clockBefore = storedClock();
    const qint64 outboxBefore = count(QStringLiteral("outbox"));
    try {
        awaitTask(m_context->softDeleteRow(m_database->products(), QStringLiteral("missing")));
        ADD_FAILURE() << "deleted a missing row";
    } catch (const StateError& error) {
        // Caught by hand because EXPECT_THROW checks only the type, and the message must name both
        // the table and the row id.
        EXPECT_EQ(error.message(), QStringLiteral("Silinecek satır yok: products/missing"));
    }
    EXPECT_EQ(count(QStringLiteral("outbox")), outboxBefore);
    EXPECT_EQ(storedClock(), clockBefore);
}

TEST_F(SyncWriteContextTest, RefusesTablesThatAreNotReplicated)
{
    struct Case
    {
        const TableDefinition* table;
        const char* message;
    };
    // These tables hold the device's own sync state, so writing them through the context would
    // queue changes about the queue itself.
    const Case cases[] = {
        {&m_database->outbox(), "outbox senkronize bir tablo değil"},
        {&m_database->hlcState(), "hlc_state senkronize bir tablo değil"},
        {&m_database->conflicts(), "conflicts senkronize bir tablo değil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            // The values are empty on purpose: the refusal must come from the table, and the
            // message proves that it did.
            awaitTask(m_context->recordUpsert(*c.table, ValueMap{}, QStringLiteral("x")));
            ADD_FAILURE() << "wrote a local table";
        } catch (const InvalidArgument& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(count(QStringLiteral("outbox")), 0);
    // No write has succeeded in this test, so a clock value here would mean that a refused call
    // had stored its stamp.
    EXPECT_TRUE(storedClock().isNull());
}

TEST_F(SyncWriteContextTest, AFailureInsideTheTransactionLeavesNeitherRowNorOutboxNorClock)
{
    const QString kept = awaitTask(m_context->recordUpsert(m_database->products(), tea()));
    // The one successful write sets the state that the three failures below must leave untouched.
    const SqlValue clockBefore = storedClock();

    ProductsCompanion nameless;
    nameless.categoryId = QStringLiteral("cat-1");
    nameless.basePrice = 5;
    // A new row without a name is a data error, unlike the unknown column name in the next case,
    // which is an argument error.
    EXPECT_THROW(awaitTask(m_context->recordUpsert(m_database->products(), nameless)), InvalidDataError);
    // The key is not a column of the table and contains a quote. It must be refused as an argument
    // and not end up in an SQL statement; the existing row is named so that the update path is
    // taken.
    EXPECT_THROW(awaitTask(m_context->recordUpsert(m_database->products(),
                                                   ValueMap{{QStringLiteral("name\" = 1; --"), 1}}, kept)),
                 InvalidArgument);

    // Several writes grouped in the caller's transaction go or stay together.
    EXPECT_THROW(awaitTask(m_database->transaction([this](Connection& connection) {
                     // This overload takes the open connection and returns the id directly, so
                     // both writes belong to the caller's transaction, and the exception below
                     // undoes them with it.
                     m_context->recordUpsert(connection, m_database->products(), tea(1));
                     m_context->recordUpsert(connection, m_database->products(), tea(2));
                     throw StateError(QStringLiteral("vazgeçildi"));
                 })),
                 StateError);

    // What remains is the kept row, its outbox entry and its stamp: the two failed writes and the
    // two grouped ones have left nothing.
    EXPECT_EQ(count(QStringLiteral("products")), 1);
    EXPECT_EQ(count(QStringLiteral("outbox")), 1);
    EXPECT_EQ(storedClock(), clockBefore);

    // The clock still moves on after the failures.
    awaitTask(m_context->recordUpsert(m_database->products(), tea(3)));
    EXPECT_LT(clockBefore.text(), storedClock().text());
}

TEST_F(SyncWriteContextTest, OutboxTargetFollowsTheDeviceMode)
{
    // A device without a mode yet is treated like a hub: both send to the cloud, while terminals
    // and waiters send to the hub.
    EXPECT_EQ(enumCode(SyncWriteContext::outboxTargetFor(std::nullopt)), QStringLiteral("CLOUD"));
    EXPECT_EQ(enumCode(SyncWriteContext::outboxTargetFor(DeviceMode::hub)), QStringLiteral("CLOUD"));
    EXPECT_EQ(enumCode(SyncWriteContext::outboxTargetFor(DeviceMode::terminal)), QStringLiteral("HUB"));
    EXPECT_EQ(enumCode(SyncWriteContext::outboxTargetFor(DeviceMode::waiter)), QStringLiteral("HUB"));

    // The same context after the device became a terminal, and back: each write queues for the
    // target of its time, earlier rows keep theirs.
    awaitTask(m_context->recordUpsert(m_database->products(), tea()));
    // The target is read when a write is queued, so changing it needs no new context and does not
    // rewrite entries already waiting.
    m_context->setOutboxTarget(SyncWriteContext::outboxTargetFor(DeviceMode::terminal));
    awaitTask(m_context->recordUpsert(m_database->products(), tea()));
    m_context->setOutboxTarget(SyncWriteContext::outboxTargetFor(DeviceMode::hub));
    awaitTask(m_context->recordUpsert(m_database->products(), tea()));
    const auto targets = query(QStringLiteral("SELECT target FROM outbox ORDER BY seq"));
    ASSERT_EQ(targets.size(), 3);
    EXPECT_EQ(targets[0].at(0).text(), QStringLiteral("CLOUD"));
    EXPECT_EQ(targets[1].at(0).text(), QStringLiteral("HUB"));
    EXPECT_EQ(targets[2].at(0).text(), QStringLiteral("CLOUD"));
}

TEST_F(SyncWriteContextTest, ClockContinuesAcrossRestartsUnderThisDevicesId)
{
    for (int i = 0; i < 3; ++i)
        awaitTask(m_context->recordUpsert(m_database->products(), tea()));
    const QString before = storedClock().text();

    // Restart: a new database object on the same file, a new context, the wall clock set back.
    m_context.reset();
    // The context was released first because it was built on this database, and the old database
    // object goes before a new one opens the same file.
    m_database.reset();
    m_database = std::make_unique<AppDatabase>(m_dir.path());
    // With the wall clock 5000 ms behind the stored stamp, a clock that trusted the wall time
    // would issue stamps older than those already written.
    m_clock->advance(-5000);
    const QString otherDevice = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-00000000000c");
    m_context = makeContext(*m_database, otherDevice, OutboxTarget::hub);
    const QString stamp = awaitTask(m_context->nextHlcString());
    EXPECT_LT(before, stamp);
    EXPECT_EQ(parseHlc(stamp).nodeId(), otherDevice);
    // The time part never steps back: it stays at the stored value and the counter goes up by one,
    // until the wall clock has caught up. Only the node part changes, to the id of the device now
    // writing.
    EXPECT_EQ(parseHlc(stamp).physicalMs(), parseHlc(before).physicalMs());
    EXPECT_EQ(parseHlc(stamp).counter(), parseHlc(before).counter() + 1);
    EXPECT_EQ(storedClock().text(), stamp);
}

TEST_F(SyncWriteContextTest, ReceivedClocksAreMergedStoredOrRefused)
{
    const qint64 now = m_clock->nowMs();
    // Exactly 60000 ms ahead is still accepted. The merge takes the remote time, as it is the
    // larger one, and counts on from its counter, so 4 becomes 5 under this device's id.
    const QString remote = HlcTimestamp(now + 60000, 4, QStringLiteral("remote")).toString();
    awaitTask(m_context->receiveRemoteHlc(remote));
    EXPECT_EQ(storedClock().text(), HlcTimestamp(now + 60000, 5, deviceId).toString());

    // Moves the local time past the merged stamp, so the next remote stamp is measured against the
    // wall clock: 60001 ms ahead, one more than is accepted.
    m_clock->advance(100000);
    const SqlValue before = storedClock();
    EXPECT_THROW(awaitTask(m_context->receiveRemoteHlc(
                     HlcTimestamp(m_clock->nowMs() + 60001, 0, QStringLiteral("remote")).toString())),
                 ClockDriftException);
    // A refused stamp must not be stored, or one device with a wrong clock would push this one's
    // stamps into the future.
    EXPECT_EQ(storedClock(), before);
}

TEST_F(SyncWriteContextTest, WipeEmptiesEveryTableButTheClock)
{
    awaitTask(m_context->recordUpsert(m_database->products(), tea()));
    // A second replicated table gets a row, so that the wipe has more to empty than products and
    // the outbox.
    SettingsCompanion setting;
    setting.key = QStringLiteral("pos.ask_guest_count");
    setting.value = QStringLiteral("1");
    awaitTask(m_context->recordUpsert(m_database->settings(), setting));
    const SqlValue clock = storedClock();

    awaitTask(wipeLocalData(*m_database));
    // Goes through the schema and not a fixed list, so a table added later is checked as well.
    // Only hlc_state keeps its single row.
    for (const TableDefinition* table : m_database->schema().tables()) {
        SCOPED_TRACE(table->actualTableName().toStdString());
        EXPECT_EQ(count(table->actualTableName()),
                  table->actualTableName() == QStringLiteral("hlc_state") ? 1 : 0);
    }
    EXPECT_EQ(storedClock(), clock);
    const QString after = awaitTask(m_context->nextHlcString());
    // Stamps go on rising after the wipe; starting again from nothing could give new changes older
    // stamps than those sent before.
    EXPECT_LT(clock.text(), after);
}

TEST_F(SyncWriteContextTest, PayloadTextKeepsEveryCharacterAsTheRowHoldsIt)
{
    // Texts the payload writer copies as they are, and texts it must escape or re-encode.
    const QString names[] = {
        QStringLiteral("Çay, şiş köfte, ığdır"),
        QStringLiteral("\"Ev\" yapımı \\ limonata"),
        QStringLiteral("iki\nsatır\tve\rkontrol \x01"),
        QStringLiteral("Pizza 🍕 dilim"),
        QStringLiteral("\uFEFFbaşta BOM"),
        QString(QChar(0xFFFF)) + QStringLiteral(" ve ") + QString(QChar(0xFDD0)),
        QString(),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ProductsCompanion product = tea();
        product.name = name;
        const QString id = awaitTask(m_context->recordUpsert(m_database->products(), product));
        const QString payload =
            value(
                QStringLiteral("SELECT payload_json FROM outbox WHERE row_id = ? ORDER BY seq DESC LIMIT 1"),
                {id})
                .text();
        const QJsonObject object = readJsonObject(payload.toUtf8());
        // The name must come back unchanged after parsing, including control characters, a pair of
        // surrogates, a leading byte order mark and code points that Unicode reserves as
        // noncharacters.
        EXPECT_EQ(object.value(QStringLiteral("name")).toString(), name);
        EXPECT_EQ(object.value(QStringLiteral("id")).toString(), id);
        // The same text as the generic encoding of the stored row.
        const auto rows = query(QStringLiteral("SELECT * FROM products WHERE id = ?"), {id});
        ASSERT_EQ(rows.size(), 1);
        // Parsing alone would hide differences in escaping, so the text is also compared character
        // by character with what encodeRowPayload makes of the stored row.
        EXPECT_EQ(payload,
                  QString::fromUtf8(encodeRowPayload(m_database->products(), rows.front()).toJsonText()));
    }
}

TEST_F(SyncWriteContextTest, StoredClockIsTheLastStampOfWhatWasCommitted)
{
    QString outer;
    awaitTask(m_database->transaction([this, &outer](Connection& connection) {
        outer = m_context->recordUpsert(connection, m_database->products(), tea(1));
        // A nested step that fails is rolled back to its savepoint; the outer write stays.
        try {
            // The inner write takes a later stamp than the outer one, and the exception then
            // undoes it. It is caught inside the outer transaction, since letting it out would
            // undo the outer write too.
            connection.transaction([this](Connection& inner) {
                m_context->recordUpsert(inner, m_database->products(), tea(2));
                throw StateError(QStringLiteral("vazgeçildi"));
            });
        } catch (const StateError&) {
        }
    }));
    const QString outerStamp = value(QStringLiteral("SELECT hlc FROM products WHERE id = ?"), {outer}).text();
    EXPECT_EQ(count(QStringLiteral("products")), 1);
    EXPECT_EQ(count(QStringLiteral("outbox")), 1);
    // The stored clock must match the row that was committed and not the later stamp that was
    // rolled back with the inner step.
    EXPECT_EQ(storedClock().text(), outerStamp);

    // Two writes that both commit leave the second one's stamp.
    QString second;
    awaitTask(m_database->transaction([this, &second](Connection& connection) {
        m_context->recordUpsert(connection, m_database->products(), tea(3));
        connection.transaction([this, &second](Connection& inner) {
            // The id is handed out by reference, which works because awaitTask returns only after
            // the transaction has finished, while second is still in scope.
            second = m_context->recordUpsert(inner, m_database->products(), tea(4));
        });
    }));
    // Here the inner step commits with the outer one, so its later stamp is the one that stays.
    EXPECT_EQ(storedClock().text(),
              value(QStringLiteral("SELECT hlc FROM products WHERE id = ?"), {second}).text());
}
