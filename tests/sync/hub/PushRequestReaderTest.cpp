/*
 * Compares two readers of push bodies: the general path, which parses a JSON object and builds a
 * PushRequest from it, and readPushRequest, which is given the bytes directly. Both are wrapped so
 * that a FormatError becomes an empty optional, which lets one helper compare verdicts and
 * contents. Exact expectations for chosen bodies come first, then a list of edge cases, then
 * seeded random edits of a valid body. The rule is one-sided: readPushRequest may refuse more than
 * the general path, but may not accept more or read anything differently.
 */
#include "sync/hub/PushRequestReader.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonDocumentReader.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// What the general path makes of a body: the request, or the format error.
std::optional<PushRequest> generalRead(const QByteArray& body)
{
    // Only FormatError counts as a refusal. Any other exception passes through and fails the test,
    // here as in fastRead.
    try {
        return PushRequest::fromJson(readJsonObject(body));
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

std::optional<PushRequest> fastRead(const QByteArray& body)
{
    try {
        return readPushRequest(body);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// Data compared by name: the general path sorts members, the reader keeps the body's order.
bool sameRequest(const PushRequest& a, const PushRequest& b)
{
    // Comparing the sizes first keeps b.changes[i] within range in the loop below.
    if (a.deviceId != b.deviceId || a.changes.size() != b.changes.size())
        return false;
    for (qsizetype i = 0; i < a.changes.size(); ++i) {
        ChangeRecord left = a.changes[i];
        ChangeRecord right = b.changes[i];
        // A std::map sorts by name, so the same members in a different order compare equal.
        std::map<QString, SqlValue> leftData(left.data.begin(), left.data.end());
        std::map<QString, SqlValue> rightData(right.data.begin(), right.data.end());
        if (leftData != rightData)
            return false;
        // The data has been compared by now. Emptying it on both copies lets the record's own
        // equality judge the remaining fields without tripping over member order.
        left.data = right.data = ValueMap();
        if (!(left == right))
            return false;
    }
    return true;
}

// What the reader takes, the general path takes and reads the same; what the general path
// refuses, the reader refuses. (The reader alone refuses what is no JSON but tolerated there.)
void expectSameVerdict(const QByteArray& body)
{
    const std::optional<PushRequest> general = generalRead(body);
    const std::optional<PushRequest> fast = fastRead(body);
    // Percent-encoding keeps control characters and broken UTF-8 legible in a failure message.
    const QByteArray shown = body.left(400).toPercentEncoding(" {}\":,[]");
    if (fast) {
        // ASSERT because the next line dereferences `general`. It leaves only this helper, so a
        // caller that loops has to check HasFatalFailure itself.
        ASSERT_TRUE(general) << shown.constData();
        EXPECT_TRUE(sameRequest(*general, *fast)) << shown.constData();
    }
    // The remaining pair, accepted by the general path but refused by the reader, passes without a
    // complaint; RefusesWhatIsNoJsonThoughTheGeneralPathToleratesIt pins examples of it.
    if (!general) {
        ASSERT_FALSE(fast) << shown.constData();
    }
}

// One valid body that packs in escapes, a surrogate pair, integers beyond what a double or 64 bits
// can hold, a negative zero and unknown members with nested values. It is also the starting point
// of the mutation test, so edits land on all of these.
const QByteArray validBody =
    R"({"deviceId":"d1","changes":[{"changeId":"c1","table":"customers","rowId":"r1","op":"UPSERT",)"
    R"("hlc":"001700000000000-00000-n","data":{"id":"r1","name":"Çay \"büyük\"\n\\ \u00e7 \ud83d\ude00",)"
    R"("is_active":true,"deleted_at":null,"n":9007199254740993,"r":1.5,"e":1e3,"z":-0,"big":99999999999999999999},)"
    R"("seq":7},{"changeId":"c2","table":"t","rowId":"r2","op":"DELETE","hlc":"h","data":{},"extra":[1,{"a":[]}]}],)"
    R"("more":{"x":[null,true,false,"s",-1.25E-2]}})";

TEST(PushRequestReaderTest, ReadsWhatTheGeneralPathReads)
{
    const std::optional<PushRequest> read = fastRead(validBody);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->changes.size(), 2);
    // This is 2^53 + 1, which a double cannot represent, so the test fails if the digits pass
    // through a double on the way.
    EXPECT_EQ(read->changes[0].data.value(QStringLiteral("n")), SqlValue(qint64(9007199254740993)));
    EXPECT_EQ(read->changes[0].data.value(QStringLiteral("r")), SqlValue(1.5));
    EXPECT_EQ(read->changes[0].data.keys().first(), "id"); // the body's order
    EXPECT_EQ(read->changes[0].seq, 7);
    EXPECT_FALSE(read->changes[1].seq);
    expectSameVerdict(validBody);

    // Whole values are integers however they are written; a lone surrogate stays.
    const std::optional<PushRequest> numbers = fastRead(
        R"({"deviceId":"\ud800\u0041","changes":[{"changeId":"c","table":"t","rowId":"r","op":"o","hlc":"h",)"
        R"("data":{"a":1.0,"b":2.5e1,"c":1e19,"d":-0.0},"seq":1e2}]})");
    ASSERT_TRUE(numbers);
    // The escape after the high surrogate is a plain A and not a low surrogate, so the two stay
    // separate code units and neither is replaced.
    EXPECT_EQ(numbers->deviceId, QString(QChar(0xd800)) + QLatin1Char('A'));
    EXPECT_EQ(numbers->changes[0].data.value(QStringLiteral("a")), SqlValue(qint64(1)));
    EXPECT_EQ(numbers->changes[0].data.value(QStringLiteral("b")), SqlValue(qint64(25)));
    // Whole, but above the largest qint64 of about 9.2e18, so it stays a double, while 2.5e1 above
    // becomes the integer 25.
    EXPECT_EQ(numbers->changes[0].data.value(QStringLiteral("c")), SqlValue(1e19));
    EXPECT_EQ(numbers->changes[0].data.value(QStringLiteral("d")), SqlValue(qint64(0)));
    EXPECT_EQ(numbers->changes[0].seq, 100);
}

TEST(PushRequestReaderTest, RefusesWhatIsNoJsonThoughTheGeneralPathToleratesIt)
{
    // A byte order mark, an unknown escape, a raw tab inside a string, and numbers lacking digits
    // on one side of the point. Both verdicts are asserted here because expectSameVerdict would
    // let this difference pass unnoticed.
    for (const QByteArray& body : {QByteArray("\xef\xbb\xbf{\"deviceId\":\"d\",\"changes\":[]}"),
                                   QByteArray("{\"deviceId\":\"\\x\",\"changes\":[]}"),
                                   QByteArray("{\"deviceId\":\"a\tb\",\"changes\":[]}"),
                                   QByteArray("{\"deviceId\":\"d\",\"changes\":[],\"n\":1.}"),
                                   QByteArray("{\"deviceId\":\"d\",\"changes\":[],\"n\":.5}")}) {
        SCOPED_TRACE(body.constData());
        EXPECT_TRUE(generalRead(body));
        EXPECT_FALSE(fastRead(body));
    }
}

TEST(PushRequestReaderTest, AgreesWithTheGeneralPathOnEdgeCases)
{
    // Beside plain syntax errors the list holds repeated names, where both readers must agree on
    // which value counts, members of the wrong type, invalid UTF-8, numbers outside the range of a
    // double such as 1e400, and nesting that differs in depth or is left unclosed.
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

TEST(PushRequestReaderTest, AgreesWithTheGeneralPathOnMutatedBodies)
{
    // The fixed seed produces the same bodies on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(424242);
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Characters that mean something in JSON, so that many edits stay close to the border between
    // valid and invalid instead of giving plain junk.
    const QByteArray alphabet = R"({}[]":,.-+eE0123456789 \/tfnu)";
    for (int i = 0; i < 4000; ++i) {
        QByteArray body = validBody;
        // `at` is drawn anew from the current size for each edit. Three edits remove at most 12
        // bytes, so the body stays far from empty and the range for `at` stays valid.
        for (int edits = between(1, 3); edits > 0; --edits) {
            const int at = between(0, int(body.size()) - 1);
            switch (between(0, 3)) {
            case 0:
                body[at] = alphabet[between(0, int(alphabet.size()) - 1)];
                break;
            case 1:
                body.insert(at, alphabet[between(0, int(alphabet.size()) - 1)]);
                break;
            case 2:
                // Close to the end this removes fewer bytes, since QByteArray stops at the end of
                // the array.
                body.remove(at, between(1, 4));
                break;
            default:
                // Any byte value, including zero and bytes that break a UTF-8 sequence, which the
                // alphabet above does not contain.
                body[at] = char(between(0, 255));
            }
        }
        expectSameVerdict(body);
        // A fatal failure returns only from expectSameVerdict, so without this check the loop
        // would go on and could report many more bodies.
        if (HasFatalFailure())
            return;
    }
}

} // namespace
