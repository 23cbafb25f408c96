/*
 * Writes ZReport values to JSON and reads them back, checking the text as well as the values.
 * Members that are absent take defaults, while members of the wrong type throw FormatError. The
 * last test goes through zReportOf, which finds the record in a work period's totalsJson and gives
 * nothing when the period has none.
 */
#include "reports/ZReport.h"

#include "core/errors/FormatError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Broken text gives a null document and so an empty object here, not an error. A typing mistake in
// a test's JSON would therefore read as a record with no members.
QJsonObject object(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// The figures agree with each other: 8 + 2 tickets bring 120000 + 30000 = 150000, an average of
// 15000. The quotes in the closer's name make the writer escape them, and both instants are too
// large for 32 bits.
ZReport fullReport()
{
    ZReport r;
    r.zNo = 12;
    r.from = 1'700'000'000'000;
    r.to = 1'700'050'000'001;
    r.openedBy = QStringLiteral("Ayşe");
    r.closedBy = QStringLiteral("Mehmet \"Usta\"");
    r.revenue = 150000;
    r.tickets = 10;
    r.guests = 25;
    r.average = 15000;
    r.discount = 2000;
    r.gift = 500;
    r.payments = {{QStringLiteral("Nakit"), QStringLiteral("CASH"), 100000},
                  {QStringLiteral("—"), QString(), 50000}};
    r.collections = {{QStringLiteral("Kart"), 3000}};
    r.adjustments = {{QStringLiteral("VOID"), 2, 4000}, {QStringLiteral("WASTE"), 1, 500}};
    // The expected cash is 10000 + 100000 - 1500 = 108500. Two entries hold no value, which must
    // be written as null and not left out.
    r.cash = {{QStringLiteral("opening"), 10000},
              {QStringLiteral("sales"), 100000},
              {QStringLiteral("collections"), 0},
              {QStringLiteral("in"), 0},
              {QStringLiteral("out"), 1500},
              {QStringLiteral("expected"), 108500},
              {QStringLiteral("counted"), std::nullopt},
              {QStringLiteral("difference"), std::nullopt},
              {QStringLiteral("foreignStore"), 2000}};
    r.movements = {{QStringLiteral("OUT"), 1500, QStringLiteral("Tüp")},
                   {QStringLiteral("IN"), 200, std::nullopt}};
    r.channels = {{QStringLiteral("dineIn"), 8, 120000},
                  {QStringLiteral("takeaway"), 0, 0},
                  {QStringLiteral("delivery"), 2, 30000},
                  {QStringLiteral("online"), 0, 0}};
    r.platforms = {{QStringLiteral("Yemeksepeti"), 3, 1, 2, 30000}};
    r.foreignCash = {{QStringLiteral("EUR"), 2000}, {QStringLiteral("USD"), 5000}};
    r.late = {1, 3000, 3000, 0};
    r.received = ReceivedMarks{{QStringLiteral("node-a"), QStringLiteral("000001700000000-00001-node-a")}};
    return r;
}

} // namespace

TEST(ZReportTest, TheStoredRecordReadsBackEqualWithItsMembersInOrder)
{
    const ZReport report = fullReport();
    const QByteArray json = report.toJson();
    EXPECT_EQ(ZReport::fromJson(object(json)), report);
    // These checks look at the raw bytes because QJsonObject sorts its keys and so can't show the
    // order in which the members were written.
    EXPECT_TRUE(json.startsWith(R"({"zNo":12,"from":1700000000000,"to":1700050000001,"openedBy":"Ayşe",)"));
    EXPECT_TRUE(json.contains(R"("cash":{"opening":10000,"sales":100000,"collections":0,"in":0,"out":1500,)"
                              R"("expected":108500,"counted":null,"difference":null,"foreignStore":2000})"));
    EXPECT_TRUE(json.contains(R"("movements":[{"type":"OUT","amount":1500,"reason":"Tüp"},)"
                              R"({"type":"IN","amount":200,"reason":null}])"));
    const qsizetype foreign = json.indexOf("\"foreignCash\"");
    EXPECT_GT(foreign, json.indexOf("\"platforms\""));
    EXPECT_LT(foreign, json.indexOf("\"late\""));

    // A default `late` and an absent `received` leave their members out of the text, and reading
    // that text must give the same defaults back. The brace in the search limits it to an object
    // under that name.
    ZReport plain = fullReport();
    plain.late = {};
    plain.received.reset();
    EXPECT_FALSE(plain.toJson().contains("late"));
    EXPECT_FALSE(plain.toJson().contains("\"received\":{"));
    EXPECT_EQ(ZReport::fromJson(object(plain.toJson())), plain);
}

TEST(ZReportTest, MissingMembersReadAsDefaultsAndWrongTypesFail)
{
    // The fraction is cut off, so 250.75 reads as 250, and an unknown member is ignored.
    const ZReport minimal = ZReport::fromJson(object(R"({"zNo":7,"revenue":250.75,"extra":[1]})"));
    EXPECT_EQ(minimal.zNo, 7);
    EXPECT_EQ(minimal.revenue, 250);
    EXPECT_EQ(minimal.openedBy, "—");
    EXPECT_EQ(minimal.closedBy, "—");
    EXPECT_TRUE(minimal.payments.isEmpty() && minimal.cash.isEmpty() && minimal.channels.isEmpty());
    EXPECT_FALSE(minimal.received.has_value());

    // The entries exist but lack members, so the defaults must also apply inside lists and maps.
    const ZReport sparse = ZReport::fromJson(
        object(R"({"payments":[{}],"movements":[{"amount":5}],"platforms":[{}],"foreignCash":{"EUR":null},)"
               R"("adjustments":{"GIFT":{},"VOID":{"count":1}},"cash":{"counted":null}})"));
    EXPECT_EQ(sparse.payments.first().name, "—");
    EXPECT_EQ(sparse.payments.first().kind, "");
    EXPECT_EQ(sparse.movements.first().type, "");
    EXPECT_EQ(sparse.movements.first().reason, std::nullopt);
    EXPECT_EQ(sparse.platforms.first().name, "—");
    EXPECT_EQ(sparse.foreignCash.first().second, 0);
    EXPECT_EQ(sparse.adjustments.first().kind, "VOID"); // void before gift, whatever the stored order
    // A key stored as null is not the same as a missing key: it is present, with no value.
    EXPECT_TRUE(sparse.hasCashKey("counted"));
    EXPECT_FALSE(sparse.cashValue("counted").has_value());

    // The containers are checked too: an object in place of a list fails, and so does a list in
    // place of an object.
    for (const char* bad : {R"({"revenue":"10"})", R"({"payments":{}})", R"({"channels":[]})",
                            R"({"openedBy":5})", R"({"cash":{"in":"x"}})", R"({"received":{"a":1}})"})
        EXPECT_THROW((void)ZReport::fromJson(object(bad)), FormatError) << bad;
}

TEST(ZReportTest, AnOpenPeriodHasNoRecordAndBrokenTextFails)
{
    WorkPeriod period;
    // A new period has no totalsJson yet, which is a normal state and not an error.
    EXPECT_FALSE(zReportOf(period).has_value());
    period.totalsJson = QStringLiteral(R"({"zNo":3})");
    EXPECT_EQ(zReportOf(period)->zNo, 3);
    // Being valid JSON is not enough: the last two texts parse, but their top level is not an
    // object.
    for (const char* bad : {"not json", "[1,2]", "\"text\""}) {
        period.totalsJson = QString::fromLatin1(bad);
        EXPECT_THROW((void)zReportOf(period), FormatError) << bad;
    }
}
