/*
 * Pins the JSON form of change records and of the push and pull bodies that carry them. Records
 * built in memory are written with toJson, compared with exact text, then decoded by
 * readJsonObject and fromJson and compared again. Other tests feed malformed text and expect a
 * FormatError, for single records with the name of the offending member. Because decoding sorts
 * the data members, records with data are compared by column name or member by member, not as a
 * whole.
 */
#include "sync/ChangeRecord.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonDocumentReader.h"
#include "sync/PullResponse.h"
#include "sync/PushRequest.h"
#include "sync/PushResponse.h"

#include <gtest/gtest.h>

namespace {

// Holds a text, an integer, a boolean, a null and a text that needs escaping. The columns are
// deliberately not in alphabetical order, so output that sorted them would differ from the
// expected text. seq stays unset; tests that need one assign it.
ChangeRecord sampleChange()
{
    ChangeRecord change;
    change.changeId = QStringLiteral("c1");
    change.table = QStringLiteral("tickets");
    change.rowId = QStringLiteral("r1");
    change.op = QStringLiteral("UPSERT");
    change.hlc = QStringLiteral("000000000000001-00000-n");
    change.data.append(QStringLiteral("id"), QStringLiteral("r1"));
    change.data.append(QStringLiteral("total"), qint64(9007199254740993)); // beyond double precision
    change.data.append(QStringLiteral("is_active"), true);
    change.data.append(QStringLiteral("note"), SqlValue());
    change.data.append(QStringLiteral("name"), QStringLiteral("Çay \"büyük\"\n\\"));
    return change;
}

// Reading sorts data members (the decoder's object order); compare by name.
void expectSameData(const ValueMap& actual, const ValueMap& expected)
{
    // Equal sizes together with the lookups below rule out extra columns, which the loop over the
    // expected names alone would miss.
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(actual.value(name), value);
    }
}

} // namespace

TEST(ChangeRecordTest, WritesMembersInOrderAndReadsThemBack)
{
    ChangeRecord change = sampleChange();
    // Compares whole bytes, so member order, the absence of spaces and the escaping are all fixed.
    // Without a seq the object ends right after data.
    EXPECT_EQ(change.toJson(),
              QByteArray(R"({"changeId":"c1","table":"tickets","rowId":"r1","op":"UPSERT",)"
                         R"("hlc":"000000000000001-00000-n","data":{"id":"r1","total":9007199254740993,)"
                         R"("is_active":true,"note":null,"name":"Çay \"büyük\"\n\\"}})"));
    change.seq = 17;
    // A seq that is set is written last, after data, as a bare number.
    EXPECT_TRUE(change.toJson().endsWith(R"(,"seq":17})"));

    // The trip back also covers the large total: had it passed through a double, it would return
    // as 9007199254740992 and expectSameData would fail.
    const ChangeRecord read = ChangeRecord::fromJson(readJsonObject(change.toJson()));
    EXPECT_EQ(read.changeId, change.changeId);
    EXPECT_EQ(read.hlc, change.hlc);
    EXPECT_EQ(read.seq, 17);
    expectSameData(read.data, change.data);
}

TEST(ChangeRecordTest, NullAndAbsentSeqReadTheSameAndWriteNoSeq)
{
    for (const char* body :
         {R"({"changeId":"c","table":"t","rowId":"r","op":"X","hlc":"h","data":{},"seq":null})",
          R"({"changeId":"c","table":"t","rowId":"r","op":"X","hlc":"h","data":{}})"}) {
        SCOPED_TRACE(body);
        const ChangeRecord read = ChangeRecord::fromJson(readJsonObject(body));
        EXPECT_EQ(read.seq, std::nullopt);
        EXPECT_TRUE(read.data.isEmpty());
        // A null seq isn't written back as null: the member is dropped, so reading and writing
        // such a record does not reproduce its original text.
        EXPECT_FALSE(read.toJson().contains("seq"));
        // An op that is no ChangeOp code is carried as it is.
        EXPECT_EQ(read.op, QStringLiteral("X"));
    }
}

TEST(ChangeRecordTest, MalformedRecordsFailNamingTheMember)
{
    struct Case
    {
        const char* body;
        const char* member;
    };
    // Each body has a single defect, so there is only one member the error can name. changeId is
    // tried missing, null and as a number. For a nested value inside data the name is a path:
    // {"a":[1]} is reported as "data.a", not "data".
    const Case cases[] = {
        {R"({"table":"t","rowId":"r","op":"U","hlc":"h","data":{}})", "changeId"},
        {R"({"changeId":null,"table":"t","rowId":"r","op":"U","hlc":"h","data":{}})", "changeId"},
        {R"({"changeId":1,"table":"t","rowId":"r","op":"U","hlc":"h","data":{}})", "changeId"},
        {R"({"changeId":"c","table":"t","rowId":"r","op":"U","hlc":5,"data":{}})", "hlc"},
        {R"({"changeId":"c","table":"t","rowId":"r","op":"U","hlc":"h"})", "data"},
        {R"({"changeId":"c","table":"t","rowId":"r","op":"U","hlc":"h","data":[]})", "data"},
        {R"({"changeId":"c","table":"t","rowId":"r","op":"U","hlc":"h","data":{},"seq":"1"})", "seq"},
        {R"({"changeId":"c","table":"t","rowId":"r","op":"U","hlc":"h","data":{},"seq":1.5})", "seq"},
        {R"({"changeId":"c","table":"t","rowId":"r","op":"U","hlc":"h","data":{"a":{"b":1}}})", "data.a"},
        {R"({"changeId":"c","table":"t","rowId":"r","op":"U","hlc":"h","data":{"a":[1]}})", "data.a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        try {
            (void)ChangeRecord::fromJson(readJsonObject(c.body));
            // Reached only when nothing was thrown. ADD_FAILURE doesn't end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "read without error";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.source(), QString::fromLatin1(c.member));
        }
    }
}

TEST(ChangeRecordTest, PushAndPullRecordsRoundTrip)
{
    PushRequest push{QStringLiteral("dev-1"), {sampleChange(), sampleChange()}};
    // Both samples start out as "c1"; a different id on the second lets the check below prove that
    // the order of the changes survives.
    push.changes[1].changeId = QStringLiteral("c2");
    const PushRequest pushRead = PushRequest::fromJson(readJsonObject(push.toJson()));
    EXPECT_EQ(pushRead.deviceId, QStringLiteral("dev-1"));
    ASSERT_EQ(pushRead.changes.size(), 2);
    EXPECT_EQ(pushRead.changes[1].changeId, QStringLiteral("c2"));
    // The start of the text is enough here, as the full form of a change is pinned by the first
    // test.
    EXPECT_TRUE(push.toJson().startsWith(R"({"deviceId":"dev-1","changes":[{"changeId":"c1",)"));

    const PushResponse allAccepted{{QStringLiteral("c1")}, {}, 42};
    // An empty list is written as [] and not left out.
    EXPECT_EQ(allAccepted.toJson(), QByteArray(R"({"accepted":["c1"],"rejected":[],"serverTime":42})"));
    const PushResponse mixed{
        {QStringLiteral("c1")}, {{QStringLiteral("c2"), QStringLiteral("CLOCK_DRIFT")}}, 43};
    EXPECT_EQ(
        mixed.toJson(),
        QByteArray(
            R"({"accepted":["c1"],"rejected":[{"changeId":"c2","reason":"CLOCK_DRIFT"}],"serverTime":43})"));
    // Nothing in this body gets reordered by reading, so == can compare it whole.
    EXPECT_EQ(PushResponse::fromJson(readJsonObject(mixed.toJson())), mixed);

    const PullResponse empty{{}, 12, false, 99};
    EXPECT_EQ(empty.toJson(), QByteArray(R"({"changes":[],"lastSeq":12,"hasMore":false,"serverTime":99})"));
    // Whole comparison works here because the page has no changes. The page below carries data and
    // is checked member by member instead.
    EXPECT_EQ(PullResponse::fromJson(readJsonObject(empty.toJson())), empty);
    ChangeRecord paged = sampleChange();
    paged.seq = 13;
    const PullResponse page{{paged}, 13, true, 100};
    const PullResponse pageRead = PullResponse::fromJson(readJsonObject(page.toJson()));
    EXPECT_EQ(pageRead.lastSeq, 13);
    EXPECT_TRUE(pageRead.hasMore);
    ASSERT_EQ(pageRead.changes.size(), 1);
    EXPECT_EQ(pageRead.changes[0].seq, 13);
}

TEST(ChangeRecordTest, MalformedBodiesFailWhole)
{
    // One bad element spoils the entire body: in the second case a valid change precedes the 5,
    // yet no partial list is returned.
    const char* pushes[] = {
        R"({"deviceId":"d","changes":["not an object"]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"U","hlc":"h","data":{}}, 5]})",
        R"({"deviceId":7,"changes":[]})",
        R"({"deviceId":"d"})",
    };
    for (const char* body : pushes) {
        SCOPED_TRACE(body);
        EXPECT_THROW((void)PushRequest::fromJson(readJsonObject(body)), FormatError);
    }
    EXPECT_THROW(
        (void)PushResponse::fromJson(readJsonObject(R"({"accepted":[1],"rejected":[],"serverTime":1})")),
        FormatError);
    // A rejected entry needs its reason as well as its changeId.
    EXPECT_THROW((void)PushResponse::fromJson(
                     readJsonObject(R"({"accepted":[],"rejected":[{"changeId":"c"}],"serverTime":1})")),
                 FormatError);
    EXPECT_THROW((void)PullResponse::fromJson(
                     readJsonObject(R"({"changes":[],"lastSeq":1,"hasMore":"no","serverTime":1})")),
                 FormatError);
    // Here the text itself is refused before any fromJson runs: first a body cut off in the
    // middle, then a valid array where an object is required.
    EXPECT_THROW((void)readJsonObject("{\"changes\": ["), FormatError);
    EXPECT_THROW((void)readJsonObject("[]"), FormatError);
    EXPECT_THROW((void)readJsonObject(QByteArray(100, ' '), 99), FormatError);
}
