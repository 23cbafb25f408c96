/*
 * Checks the readers from ChangeBodyReader.h against the general path, in which readJsonObject
 * decodes the text and fromJson builds the push or pull body. Two helpers turn a FormatError into
 * an empty optional, so that a refusal can be compared like a result. expectSameVerdict runs one
 * body through both paths and demands equal content wherever the reader accepts it. It gets
 * hand-written edge cases and thousands of randomly edited bodies, while separate tests pin
 * concrete values and the inputs that only the reader refuses. The tests share no changing state;
 * the two valid sample bodies are constants that the random edits copy.
 */
#include "sync/ChangeBodyReader.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonDocumentReader.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// What the general path makes of a body: the push or the page, or the format error.
template <typename Body> std::optional<Body> generalRead(const QByteArray& body)
{
    // Only a FormatError counts as a refusal. Another exception type passes through and fails the
    // running test, so a crash-like error can't be mistaken for a proper refusal.
    try {
        return Body::fromJson(readJsonObject(body));
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// The counterpart of generalRead for the reader under test. The body type picks the function at
// compile time: PushRequest goes to readPushRequest, any other type to readPullResponse. The
// branch not taken is discarded, so its different return type causes no error.
template <typename Body> std::optional<Body> fastRead(const QByteArray& body)
{
    try {
        if constexpr (std::is_same_v<Body, PushRequest>)
            return readPushRequest(body);
        else
            return readPullResponse(body);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// Data compared by name: the general path sorts members, the reader keeps the body's order.
bool sameChanges(const QList<ChangeRecord>& a, const QList<ChangeRecord>& b)
{
    // Has to come first, since the loop indexes both lists by the size of a.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Copies, because the data members are emptied further down and the lists are const.
        ChangeRecord left = a[i];
        ChangeRecord right = b[i];
        std::map<QString, SqlValue> leftData(left.data.begin(), left.data.end());
        std::map<QString, SqlValue> rightData(right.data.begin(), right.data.end());
        if (leftData != rightData)
            return false;
        // With data emptied on both sides, == judges the remaining members (ids, table, op, hlc,
        // seq) and can't fail over the order of the columns.
        left.data = right.data = ValueMap();
        if (!(left == right))
            return false;
    }
    return true;
}

bool sameBody(const PushRequest& a, const PushRequest& b)
{
    // expectSameVerdict finds this overload or the pull one by the body type; a new body type
    // needs its own overload here and its own branch in fastRead.
    return a.deviceId == b.deviceId && sameChanges(a.changes, b.changes);
}

bool sameBody(const PullResponse& a, const PullResponse& b)
{
    return a.lastSeq == b.lastSeq && a.hasMore == b.hasMore && a.serverTime == b.serverTime &&
           sameChanges(a.changes, b.changes);
}

// What the reader takes, the general path takes and reads the same; what the general path
// refuses, the reader refuses. (The reader alone refuses what is no JSON but tolerated there.)
template <typename Body = PushRequest> void expectSameVerdict(const QByteArray& body)
{
    // Called without a template argument this compares push bodies; pull pages must name
    // PullResponse. If the general path accepts a body and the reader refuses it, neither check
    // below fires, so a reader that refused everything would pass here. That is why other tests
    // also assert that valid bodies are read.
    const std::optional<Body> general = generalRead<Body>(body);
    const std::optional<Body> fast = fastRead<Body>(body);
    // Bodies may hold control bytes, zero bytes or broken UTF-8. Percent-encoding keeps the
    // message printable and stops a zero byte from cutting it short, while common JSON punctuation
    // stays readable.
    const QByteArray shown = body.left(400).toPercentEncoding(" {}\":,[]");
    if (fast) {
        // A failed ASSERT leaves only this helper, not the calling test; a caller that should stop
        // has to ask HasFatalFailure.
        ASSERT_TRUE(general) << shown.constData();
        EXPECT_TRUE(sameBody(*general, *fast)) << shown.constData();
    }
    if (!general) {
        ASSERT_FALSE(fast) << shown.constData();
    }
}

// The body with 1 to 3 random edits.
QByteArray mutated(const QByteArray& valid, std::mt19937& random)
{
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Characters with a meaning in JSON: structure, numbers, escapes and the first letters of the
    // literals. Edits drawn from them stay close to the grammar and reach deeper into the parsers
    // than random bytes would.
    const QByteArray alphabet = R"({}[]":,.-+eE0123456789 \/tfnu)";
    QByteArray body = valid;
    for (int edits = between(1, 3); edits > 0; --edits) {
        // The body must not be empty here, or the range would run from 0 to -1. Two earlier edits
        // can remove at most 4 bytes each, so the input has to be longer than 8 bytes; both sample
        // bodies are far longer.
        const int at = between(0, int(body.size()) - 1);
        switch (between(0, 3)) {
        case 0:
            body[at] = alphabet[between(0, int(alphabet.size()) - 1)];
            break;
        case 1:
            body.insert(at, alphabet[between(0, int(alphabet.size()) - 1)]);
            break;
        case 2:
            // Near the end fewer bytes go, as QByteArray::remove stops at the end of the array.
            body.remove(at, between(1, 4));
            break;
        default:
            // Any byte value at all, so control bytes and invalid UTF-8 turn up too.
            body[at] = char(between(0, 255));
        }
    }
    return body;
}

const QByteArray validPage =
    R"({"changes":[{"changeId":"c1","table":"products","rowId":"r1","op":"UPSERT","hlc":"h1",)"
    R"("data":{"id":"r1","name":"Ürün \"1\"","base_price":1500,"ratio":0.5,"is_active":true,)"
    R"("barcode":null},"seq":7},{"changeId":"c2","table":"products","rowId":"r2","op":"DELETE",)"
    R"("hlc":"h2","data":{"id":"r2"},"seq":8}],"lastSeq":8,"hasMore":true,"serverTime":1700000000000})";

// Gathers what a reader may stumble over: escapes and a surrogate pair, an integer a double can't
// hold, a negative zero, a number beyond 64 bits, a change without seq, and the unknown members
// "extra" and "more" with nested values to be skipped. The raw literals leave the backslashes for
// the JSON parser to decode.
const QByteArray validBody =
    R"({"deviceId":"d1","changes":[{"changeId":"c1","table":"customers","rowId":"r1","op":"UPSERT",)"
    R"("hlc":"001700000000000-00000-n","data":{"id":"r1","name":"Çay \"büyük\"\n\\ \u00e7 \ud83d\ude00",)"
    R"("is_active":true,"deleted_at":null,"n":9007199254740993,"r":1.5,"e":1e3,"z":-0,"big":99999999999999999999},)"
    R"("seq":7},{"changeId":"c2","table":"t","rowId":"r2","op":"DELETE","hlc":"h","data":{},"extra":[1,{"a":[]}]}],)"
    R"("more":{"x":[null,true,false,"s",-1.25E-2]}})";

TEST(ChangeBodyReaderTest, ReadsWhatTheGeneralPathReads)
{
    const std::optional<PushRequest> read = fastRead<PushRequest>(validBody);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->changes.size(), 2);
    // The number is 2^53 + 1. Read by way of a double it would become 9007199254740992, so this
    // line proves that integers keep all their digits.
    EXPECT_EQ(read->changes[0].data.value(QStringLiteral("n")), SqlValue(qint64(9007199254740993)));
    EXPECT_EQ(read->changes[0].data.value(QStringLiteral("r")), SqlValue(1.5));
    EXPECT_EQ(read->changes[0].data.keys().first(), "id"); // the body's order
    EXPECT_EQ(read->changes[0].seq, 7);
    EXPECT_FALSE(read->changes[1].seq);
    expectSameVerdict(validBody);

    // Whole values are integers however they are written; a lone surrogate stays.
    const std::optional<PushRequest> numbers = fastRead<PushRequest>(
        R"({"deviceId":"\ud800\u0041","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h",)"
        R"("data":{"a":1.0,"b":2.5e1,"c":1e19,"d":-0.0},"seq":1e2}]})");
    // Worked values: 2.5e1 is 25 and the seq 1e2 is 100, both stored as integers. 1e19 is whole
    // too, but exceeds the qint64 maximum of about 9.22e18 and therefore stays a double. -0.0
    // becomes the integer 0.
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->deviceId, QString(QChar(0xd800)) + QLatin1Char('A'));
    EXPECT_EQ(numbers->changes[0].data.value(QStringLiteral("a")), SqlValue(qint64(1)));
    EXPECT_EQ(numbers->changes[0].data.value(QStringLiteral("b")), SqlValue(qint64(25)));
    EXPECT_EQ(numbers->changes[0].data.value(QStringLiteral("c")), SqlValue(1e19));
    EXPECT_EQ(numbers->changes[0].data.value(QStringLiteral("d")), SqlValue(qint64(0)));
    EXPECT_EQ(numbers->changes[0].seq, 100);
}

TEST(ChangeBodyReaderTest, RefusesWhatIsNoJsonThoughTheGeneralPathToleratesIt)
{
    // In order: a byte order mark, an unknown escape, a raw tab inside a string, a number ending
    // in its point and one starting with it. Both verdicts are asserted, so the test also fails if
    // the general path becomes stricter.
    for (const QByteArray& body : {QByteArray("\xef\xbb\xbf{\"deviceId\":\"d\",\"changes\":[]}"),
                                   QByteArray("{\"deviceId\":\"\\x\",\"changes\":[]}"),
                                   QByteArray("{\"deviceId\":\"a\tb\",\"changes\":[]}"),
                                   QByteArray("{\"deviceId\":\"d\",\"changes\":[],\"n\":1.}"),
                                   QByteArray("{\"deviceId\":\"d\",\"changes\":[],\"n\":.5}")}) {
        SCOPED_TRACE(body.constData());
        EXPECT_TRUE(generalRead<PushRequest>(body));
        EXPECT_FALSE(fastRead<PushRequest>(body));
    }
}

// A change with more distinct column names than the reader keeps, each of them given twice.
QByteArray manyNamesTwice()
{
    // Each value is column * 10 + round: "c7" comes first as 70 and then as 71, so the comparison
    // shows which of the two a path kept. That makes 240 members from 120 names.
    QByteArray data;
    for (int round = 0; round < 2; ++round) {
        for (int column = 0; column < 120; ++column)
            data +=
                "\"c" + QByteArray::number(column) + "\":" + QByteArray::number(column * 10 + round) + ',';
    }
    // Drops the comma after the last member, which would make the object invalid.
    data.chop(1);
    return R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{)" +
           data + "}}]}";
}

TEST(ChangeBodyReaderTest, AgreesWithTheGeneralPathOnEdgeCases)
{
    const QList<QByteArray> bodies{
        "",
        " ",
        "[]",
        "null",
        R"({"deviceId":"d","changes":[]})",
        R"( {"deviceId":"d","changes":[]} )",
        "\xef\xbb\xbf{\"deviceId\":\"d\",\"changes\":[]}",
        R"({"deviceId":"d","changes":[]} x)",
        R"({"deviceId":"d","changes":[],})",
        R"({"deviceId":"d","changes":[1]})",
        R"({"deviceId":"d","changes":{}})",
        R"({"deviceId":1,"changes":[]})",
        R"({"deviceId":null,"changes":[]})",
        R"({"changes":[]})",
        R"({"deviceId":"d"})",
        R"({"deviceId":"d","changes":[],"deviceId":"e"})",
        R"({"deviceId":1,"changes":[],"deviceId":"e"})",
        R"({"deviceId":"e","changes":[],"deviceId":1})",
        R"({"deviceId":"d","changes":5,"changes":[]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{"a":1,"a":2}}]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{"\u0061":1,"a":2}}]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{"a":1,"\u0061":2}}]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{"a":1,"b":2}},)"
        R"({"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{"b":3,"a":4,"b":5}}]})",
        manyNamesTwice(),
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{"a":[]},"data":{}}]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{"a":{}}}]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{},"seq":null}]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{},"seq":1.5}]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{},"seq":"1"}]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h","data":{},"seq":1e2}]})",
        R"({"deviceId":"d","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h"}]})",
        R"({"deviceId":"d","changes":[{"table":"t","rowId":"r","op":"o","hlc":"h","data":{}}]})",
        R"({"deviceId":"d\u0000","changes":[]})",
        R"({"deviceId":"\ud800","changes":[]})",
        R"({"deviceId":"\udc00x","changes":[]})",
        R"({"deviceId":"\ud800\u0041","changes":[]})",
        R"({"deviceId":"\u00G0","changes":[]})",
        R"({"deviceId":"\x","changes":[]})",
        "{\"deviceId\":\"a\tb\",\"changes\":[]}",
        "{\"deviceId\":\"a\x01\",\"changes\":[]}",
        "{\"deviceId\":\"\xc3\x28\",\"changes\":[]}",
        "{\"deviceId\":\"a\\n\xc3\x28\",\"changes\":[]}",
        "{\"deviceId\":\"\xc3\xa7\\n\xc3\x28\",\"changes\":[]}",
        "{\"deviceId\":\"\xc3\xa7\\nx\",\"changes\":[]}",
        "{\"deviceId\":\"\xed\xa0\x80\",\"changes\":[]}",
        "{\"deviceId\":\"\xf4\x90\x80\x80\",\"changes\":[]}",
        "{\"deviceId\":\"\xc0\xaf\",\"changes\":[]}",
        R"({"deviceId":"d","changes":[],"n":01})",
        R"({"deviceId":"d","changes":[],"n":-})",
        R"({"deviceId":"d","changes":[],"n":1.})",
        R"({"deviceId":"d","changes":[],"n":.5})",
        R"({"deviceId":"d","changes":[],"n":1e})",
        R"({"deviceId":"d","changes":[],"n":1e400})",
        R"({"deviceId":"d","changes":[],"n":-1e400})",
        R"({"deviceId":"d","changes":[],"n":+1})",
        R"({"deviceId":"d","changes":[],"n":1e-400})",
        R"({"deviceId":"d","changes":[],"n":truex})",
        R"({"deviceId":"d","changes":[],"n":nul})",
        R"({"deviceId":"d","changes":[],"n":NaN})",
        R"({"deviceId":"d" "changes":[]})",
        R"({"deviceId":"d",,"changes":[]})",
        R"({deviceId:"d","changes":[]})",
        "{\"deviceId\":\"d\",\f\"changes\":[]}",
        QByteArray(R"({"deviceId":"d","changes":[],"deep":)") + QByteArray(1000, '[') +
            QByteArray(1000, ']') + "}",
        QByteArray(R"({"deviceId":"d","changes":[],"deep":)") + QByteArray(1030, '[') +
            QByteArray(1030, ']') + "}",
        QByteArray(R"({"deviceId":"d","changes":[],"deep":)") + QByteArray(1000, '[') + "}",
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.left(80).toPercentEncoding(" {}\":,[]").constData());
        expectSameVerdict(body);
    }
}

TEST(ChangeBodyReaderTest, AgreesWithTheGeneralPathOnMutatedBodies)
{
    // A fixed seed repeats the same edits on every run with the same standard library, so a
    // failure can be reproduced. Both calls in the loop draw from this one generator; adding,
    // removing or reordering a draw changes all later bodies.
    std::mt19937 random(424242);
    for (int i = 0; i < 4000; ++i) {
        expectSameVerdict<PushRequest>(mutated(validBody, random));
        expectSameVerdict<PullResponse>(mutated(validPage, random));
        // Ends the run at the first differing verdict instead of reporting thousands. Differences
        // in content are EXPECT failures and don't stop it.
        if (HasFatalFailure())
            return;
    }
}

TEST(ChangeBodyReaderTest, ReadsPullPagesAsTheGeneralPathDoes)
{
    const std::optional<PullResponse> page = fastRead<PullResponse>(validPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->changes.size(), 2);
    EXPECT_EQ(page->changes[1].seq, 8);
    EXPECT_EQ(page->lastSeq, 8);
    EXPECT_TRUE(page->hasMore);
    // The value needs more than 32 bits, so a narrower integer on the way would show here.
    EXPECT_EQ(page->serverTime, 1700000000000);
    expectSameVerdict<PullResponse>(validPage);

    // Each required member is left out or given a wrong type in turn, and lastSeq is also repeated
    // with the bad value last and then first. As above, only agreement between the paths is
    // checked.
    const QList<QByteArray> bodies{
        R"({"changes":[],"lastSeq":0,"hasMore":false,"serverTime":1})",
        R"({"changes":[],"lastSeq":1e2,"hasMore":false,"serverTime":1,"more":[{}]})",
        R"({"changes":[],"lastSeq":1.5,"hasMore":false,"serverTime":1})",
        R"({"changes":[],"lastSeq":"1","hasMore":false,"serverTime":1})",
        R"({"changes":[],"lastSeq":null,"hasMore":false,"serverTime":1})",
        R"({"changes":[],"hasMore":false,"serverTime":1})",
        R"({"changes":[],"lastSeq":1,"hasMore":0,"serverTime":1})",
        R"({"changes":[],"lastSeq":1,"hasMore":"true","serverTime":1})",
        R"({"changes":[],"lastSeq":1,"serverTime":1})",
        R"({"changes":[],"lastSeq":1,"hasMore":true,"serverTime":true})",
        R"({"changes":[],"lastSeq":1,"hasMore":true})",
        R"({"changes":{},"lastSeq":1,"hasMore":true,"serverTime":1})",
        R"({"lastSeq":1,"hasMore":true,"serverTime":1})",
        R"({"changes":[],"lastSeq":1,"hasMore":true,"serverTime":1,"lastSeq":"x"})",
        R"({"changes":[],"lastSeq":"x","hasMore":true,"serverTime":1,"lastSeq":2})",
        R"({"changes":[null],"lastSeq":1,"hasMore":true,"serverTime":1})",
        R"([{"changes":[],"lastSeq":1,"hasMore":true,"serverTime":1}])",
        R"({"changes":[],"lastSeq":1,"hasMore":true,"serverTime":1}})",
        "",
    };
    for (const QByteArray& body : bodies) {
        // These bodies are plain ASCII, so they can be shown without percent-encoding.
        SCOPED_TRACE(body.constData());
        expectSameVerdict<PullResponse>(body);
    }
}

} // namespace
