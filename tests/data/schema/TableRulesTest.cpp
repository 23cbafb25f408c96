// The value rules of the ticket, payment, account, printing and channel tables: which columns an
// insert must carry, what the others store when left out, and the order of a row's JSON keys.
#include "../EnvelopeValues.h"
#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The expected rules of one table. The two members use different names for columns: `required` has
// the field names that validation reports, such as ticketNo, while `storedWhenAbsent` has the SQL
// names that a raw query returns, such as guest_count.
struct TableRules
{
    const char* table;
    QStringList required;      // field names after the envelope, in column order
    ValueMap storedWhenAbsent; // columns with a default, as SQLite returns them
};

// These are the envelope fields a replicated table must be given, in the order validation reports
// them. The seventh envelope column, deletedAt, is missing here because it may be left out and
// then reads null.
const QStringList envelope = {QStringLiteral("id"),        QStringLiteral("branchId"),
                              QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
                              QStringLiteral("hlc"),       QStringLiteral("originDeviceId")};

// Each list keeps the column order of its table, because the test compares lists and not sets.
// print_jobs and pending_order_actions name id and createdAt themselves: they are expected not to
// be replicated, so the envelope is not put in front of their fields. A column found in neither
// member is expected to be stored as null.
QList<TableRules> rules()
{
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    return {
        {"tickets",
         {s("ticketNo"), s("type"), s("status"), s("openedAt")},
         {{s("guest_count"), 1},
          {s("subtotal"), 0},
          {s("discount_total"), 0},
          {s("total"), 0},
          {s("paid_total"), 0}}},
        {"ticket_items",
         {s("ticketId"), s("productId"), s("productNameSnapshot"), s("unitPrice"), s("quantity"),
          s("kdvRateBp"), s("createdBy")},
         {{s("kind"), s("NORMAL")}, {s("kitchen_status"), s("NEW")}}},
        {"ticket_item_modifiers",
         {s("ticketItemId"), s("modifierId"), s("nameSnapshot"), s("priceDelta")},
         {}},
        {"ticket_discounts", {s("ticketId"), s("type"), s("value")}, {}},
        {"ticket_events", {s("ticketId"), s("type")}, {}},
        {"payment_methods", {s("name"), s("kind")}, {{s("is_active"), 1}, {s("sort_order"), 0}}},
        {"payments", {s("ticketId"), s("methodId"), s("amount"), s("userId")}, {{s("status"), s("OK")}}},
        {"payment_item_allocations", {s("paymentId"), s("ticketItemId"), s("quantity"), s("amount")}, {}},
        {"work_periods", {s("openedAt"), s("openedBy")}, {}},
        {"cash_movements", {s("workPeriodId"), s("type"), s("amount"), s("userId")}, {}},
        {"invoices",
         {s("direction"), s("issuedAt"), s("partyName"), s("total")},
         {{s("subtotal"), 0}, {s("vat_total"), 0}}},
        {"expenses", {s("spentAt"), s("category"), s("amount")}, {{s("payment_method"), s("CASH")}}},
        {"customers", {s("name")}, {{s("type"), s("PERSON")}, {s("is_active"), 1}}},
        {"account_transactions", {s("customerId"), s("type"), s("amount"), s("userId")}, {}},
        {"account_payment_allocations", {s("creditTxnId"), s("debitTxnId"), s("amount")}, {}},
        {"delivery_contacts", {s("phone"), s("phoneKey"), s("lastUsedAt")}, {{s("use_count"), 1}}},
        {"printers",
         {s("name"), s("connection"), s("address")},
         {{s("paper_width"), 80}, {s("codepage"), s("CP857")}, {s("is_active"), 1}}},
        {"print_routes", {s("name")}, {{s("copies"), 1}}},
        {"category_print_routes", {s("categoryId"), s("routeId")}, {}},
        {"product_print_routes", {s("productId"), s("routeId")}, {}},
        {"print_templates", {s("kind"), s("body")}, {}},
        {"print_jobs",
         {s("id"), s("kind"), s("payloadJson"), s("createdAt"), s("updatedAt")},
         {{s("status"), s("PENDING")}, {s("attempts"), 0}}},
        {"online_orders",
         {s("backendOrderId"), s("platform"), s("externalCode"), s("status"), s("total"),
          s("unifiedPayloadJson"), s("receivedAt")},
         {}},
        {"pending_order_actions",
         {s("id"), s("onlineOrderId"), s("action"), s("createdAt")},
         {{s("status"), s("PENDING")}}},
        {"incoming_calls", {s("phone"), s("receivedAt")}, {}},
    };
}

// A value of the column's type for every required column, nothing else.
ValueMap requiredOnly(const TableDefinition& table)
{
    ValueMap values;
    for (const ColumnDefinition& column : table.columns()) {
        // Asking the definition itself, and not the table of rules, keeps the two apart: the rules
        // are checked first against validation, then this set is inserted to see that SQLite
        // accepts it.
        if (!column.requiredOnInsert())
            continue;
        // Text values contain their column name, for example "v-ticket_no", so a value bound to
        // the wrong text column is noticed when the row is read back.
        if (column.sqlType == SqlType::Text)
            values.append(column.name, QStringLiteral("v-") + column.name);
        else
            values.append(column.name, 7);
    }
    return values;
}

} // namespace

// Takes each table through validation of an empty set, an insert of the required columns alone,
// and a read of the stored row. All tables share one database. References such as ticket_id =
// "v-ticket_id" point at no row, so the inserts pass only while no foreign key is enforced on
// them.
TEST(TableRulesTest, InsertNeedsExactlyTheRequiredColumnsAndStoresDefaultsOrNullForTheRest)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    for (const TableRules& rule : rules()) {
        SCOPED_TRACE(rule.table);
        const TableDefinition* table = db.schema().tableNamed(QString::fromUtf8(rule.table));
        ASSERT_NE(table, nullptr);

        // For tickets this gives the six envelope fields followed by ticketNo, type, status and
        // openedAt.
        QStringList expectedMissing = table->isReplicated() ? envelope : QStringList();
        expectedMissing += rule.required;
        // The second argument says that the values are meant for an insert. An empty set then
        // fails once for each required column, while nullable columns and those with a default
        // stay silent.
        const VerificationResult empty = table->validateIntegrity(ValueMap(), true);
        QStringList missing;
        for (const auto& [field, text] : empty.failures()) {
            missing.append(field);
            EXPECT_EQ(text, QStringLiteral("This value was required, but isn't present"));
        }
        // Comparing whole lists catches a column that became required, one that stopped being so,
        // and a changed order.
        EXPECT_EQ(missing, expectedMissing);
        EXPECT_TRUE(table->validateIntegrity(ValueMap(), false).isValid()) << "nothing is required on update";

        const ValueMap inserted = requiredOnly(*table);
        // The query has no WHERE and takes the first row, which relies on the table being empty
        // before this insert; each table occurs once in the rules.
        const ResultRow stored = awaitTask(db.run([table, inserted](Connection& c) {
            c.insert(*table, inserted);
            return c.query(QStringLiteral("SELECT * FROM \"%1\"").arg(table->actualTableName())).value(0);
        }));
        // Each column falls in one of three cases. In tickets, ticket_no returns what was
        // inserted, guest_count returns its default 1, and note returns null.
        for (const ColumnDefinition& column : table->columns()) {
            SCOPED_TRACE(column.name.toStdString());
            if (inserted.contains(column.name))
                EXPECT_EQ(stored.value(column.name), inserted.value(column.name));
            else if (rule.storedWhenAbsent.contains(column.name))
                EXPECT_EQ(stored.value(column.name), rule.storedWhenAbsent.value(column.name));
            else
                EXPECT_TRUE(stored.value(column.name).isNull());
        }
    }
}

// A default is used only when the column is left out of the insert. A null that is present is a
// value of its own, and a NOT NULL column refuses it. The first two cases have a default and the
// last two have none, yet they are expected to fail alike.
TEST(TableRulesTest, PresentNullIsRefusedInANotNullColumnEvenWithADefault)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    // `column` is the key that goes into the value map, `field` the name under which the failure
    // comes back.
    const struct
    {
        const char* table;
        const char* column;
        const char* field;
    } cases[] = {
        {"print_jobs", "status", "status"},
        {"invoices", "subtotal", "subtotal"},
        {"tickets", "opened_at", "openedAt"},
        {"online_orders", "backend_order_id", "backendOrderId"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.table);
        const TableDefinition* table = db.schema().tableNamed(QString::fromUtf8(each.table));
        ASSERT_NE(table, nullptr);
        // Leaving a required column out is allowed on update, but a present null is refused there
        // as well, so both modes are tried.
        for (const bool inserting : {true, false}) {
            const VerificationResult result =
                table->validateIntegrity(ValueMap{{QString::fromUtf8(each.column), SqlValue()}}, inserting);
            // Looking up the one field matters on insert, where the other required columns are
            // missing and report failures of their own.
            EXPECT_EQ(result.failureFor(QString::fromUtf8(each.field)),
                      QStringLiteral(
                          "This column is not nullable and doesn't have a default value. Null fields thus "
                          "can't be inserted."));
        }
    }
    // A nullable column takes a present null.
    EXPECT_TRUE(
        db.tickets().validateIntegrity(ValueMap{{QStringLiteral("delivery_name"), SqlValue()}}).isValid());
}

TEST(TableRulesTest, TypedChangeSetsInsertTheirPresentValuesAndRowsGiveTheirJsonInColumnOrder)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());

    // Fields that are not assigned stay absent and are left out of the insert, so guestCount and
    // the totals come from the column defaults.
    TicketsCompanion ticket;
    ticket.id = QStringLiteral("t1");
    ticket.branchId = QStringLiteral("b1");
    ticket.createdAt = qint64(10);
    ticket.updatedAt = qint64(11);
    ticket.hlc = QStringLiteral("h1");
    ticket.originDeviceId = QStringLiteral("d1");
    ticket.ticketNo = QStringLiteral("K1-000001");
    ticket.type = QStringLiteral("DINE_IN");
    ticket.status = QStringLiteral("OPEN");
    ticket.openedAt = qint64(10);
    // Assigning an empty optional makes the field present with a null value, unlike leaving it
    // unassigned.
    ticket.deliveryName = std::optional<QString>();

    PrintersCompanion printer;
    stampEnvelope(printer, QStringLiteral("p1"));
    printer.name = QStringLiteral("Mutfak");
    printer.connection = QStringLiteral("TCP");
    printer.address = QStringLiteral("10.0.0.5");

    awaitTask(db.insert(db.tickets(), ticket));
    awaitTask(db.insert(db.printers(), printer));
    // No condition is needed, as each of the two tables has received a single row.
    const std::optional<Ticket> storedTicket = awaitTask(db.selectOne(db.tickets()));
    const std::optional<Printer> storedPrinter = awaitTask(db.selectOne(db.printers()));
    ASSERT_TRUE(storedTicket && storedPrinter);

    EXPECT_EQ(storedTicket->guestCount, 1);
    EXPECT_EQ(storedTicket->total, 0);
    EXPECT_FALSE(storedTicket->deliveryName.has_value());
    EXPECT_TRUE(storedPrinter->isActive);
    EXPECT_EQ(storedPrinter->paperWidth, 80);

    // The delivery fields and testTag stand before subtotal, as in a newly created table. Nullable
    // fields are listed as well: a null value keeps its key in the JSON.
    const QStringList ticketKeys = {"id",
                                    "branchId",
                                    "createdAt",
                                    "updatedAt",
                                    "hlc",
                                    "originDeviceId",
                                    "deletedAt",
                                    "ticketNo",
                                    "type",
                                    "tableId",
                                    "waiterId",
                                    "customerId",
                                    "guestCount",
                                    "status",
                                    "openedAt",
                                    "closedAt",
                                    "mergedIntoTicketId",
                                    "note",
                                    "deliveryName",
                                    "deliveryPhone",
                                    "deliveryAddress",
                                    "testTag",
                                    "subtotal",
                                    "discountTotal",
                                    "total",
                                    "paidTotal"};
    const ValueMap ticketJson = storedTicket->toJson();
    EXPECT_EQ(ticketJson.keys(), ticketKeys);
    EXPECT_TRUE(ticketJson.value(u"deliveryName").isNull());
    EXPECT_EQ(ticketJson.value(u"guestCount"), SqlValue(1));

    const QStringList printerKeys = {
        "id",         "branchId", "createdAt",  "updatedAt", "hlc",    "originDeviceId", "deletedAt", "name",
        "connection", "address",  "paperWidth", "codepage",  "locale", "deviceId",       "isActive"};
    const ValueMap printerJson = storedPrinter->toJson();
    EXPECT_EQ(printerJson.keys(), printerKeys);
    // SQLite returns is_active as the integer 1, but the JSON has to carry a real boolean, so that
    // its text reads true and not 1.
    EXPECT_EQ(printerJson.value(u"isActive").kind(), SqlValue::Kind::Bool);
    EXPECT_TRUE(printerJson.toJsonText().startsWith(R"({"id":"p1","branchId":"b1",)"));
    EXPECT_TRUE(printerJson.toJsonText().endsWith(R"("isActive":true})"));
}
