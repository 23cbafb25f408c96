// The JSON records of pairing, discovery and locks, which the device side reads and writes in the
// same form.
#include "core/errors/FormatError.h"
#include "core/errors/InvalidArgument.h"
#include "core/json/JsonDocumentReader.h"
#include "sync/hub/DeviceToken.h"
#include "sync/hub/HubInfo.h"
#include "sync/hub/PairRequest.h"
#include "sync/hub/PairResponse.h"
#include "sync/locks/LockResultJson.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

TEST(HubRecordsTest, WritesMembersInOrderAndLeavesAbsentOnesOut)
{
    HubInfo hub{QStringLiteral("Şube \"1\""),
                QStringLiteral("h"),
                QStringLiteral("b"),
                8787,
                std::nullopt,
                std::nullopt};
    EXPECT_EQ(hub.toJson(), R"({"name":"Şube \"1\"","hubDeviceId":"h","branchId":"b","port":8787})");
    hub = hub.withHost(QStringLiteral("10.0.0.5"));
    // With host and serverTime both set, they follow port in that order. The text is compared as a
    // whole, so the order of members counts and not just their content.
    hub.serverTime = 17;
    EXPECT_EQ(
        hub.toJson(),
        R"({"name":"Şube \"1\"","hubDeviceId":"h","branchId":"b","port":8787,"host":"10.0.0.5","serverTime":17})");
    EXPECT_EQ(HubInfo::fromJson(readJsonObject(hub.toJson())), hub);

    const PairRequest request{QStringLiteral("123456"), QStringLiteral("d"), QStringLiteral("Kasa"),
                              DeviceMode::waiter};
    EXPECT_EQ(request.toJson(), R"({"code":"123456","deviceId":"d","deviceName":"Kasa","mode":"WAITER"})");
    EXPECT_EQ(PairRequest::fromJson(readJsonObject(request.toJson())), request);

    const PairResponse response{QStringLiteral("tok"), hub, QStringLiteral("G1")};
    // Only the two ends are compared, since the hub part was checked whole above. They show that
    // the hub is nested as an object, not as quoted text, and that devicePrefix comes last.
    EXPECT_TRUE(response.toJson().startsWith(R"({"token":"tok","hub":{"name")"));
    EXPECT_TRUE(response.toJson().endsWith(R"(},"devicePrefix":"G1"})"));
    EXPECT_EQ(PairResponse::fromJson(readJsonObject(response.toJson())), response);

    EXPECT_EQ(lockResultJson(LockResult{true, std::nullopt, std::nullopt}), R"({"granted":true})");
    const LockResult refused{false, QStringLiteral("Ali"), 60'000};
    EXPECT_EQ(lockResultJson(refused), R"({"granted":false,"holderName":"Ali","expiresAt":60000})");
    EXPECT_EQ(lockResultFromJson(readJsonObject(lockResultJson(refused))), refused);
    // An explicit null reads as an absent member, giving the same value that is written above
    // without these members.
    EXPECT_EQ(lockResultFromJson(readJsonObject(R"({"granted":true,"holderName":null,"expiresAt":null})")),
              (LockResult{true, std::nullopt, std::nullopt}));
}

TEST(HubRecordsTest, ReadingRefusesMissingAndMistypedMembers)
{
    // Each text breaks one rule: name missing, port as text, port with a fraction, host of the
    // wrong type although it may be absent, and null for a required name.
    for (const char* text : {R"({"hubDeviceId":"h","branchId":"b","port":1})",
                             R"({"name":"n","hubDeviceId":"h","branchId":"b","port":"1"})",
                             R"({"name":"n","hubDeviceId":"h","branchId":"b","port":1.5})",
                             R"({"name":"n","hubDeviceId":"h","branchId":"b","port":1,"host":3})",
                             R"({"name":null,"hubDeviceId":"h","branchId":"b","port":1})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)HubInfo::fromJson(readJsonObject(text)), FormatError);
    }
    EXPECT_NO_THROW((void)HubInfo::fromJson(readJsonObject(
        R"({"name":"n","hubDeviceId":"h","branchId":"b","port":1,"host":null,"serverTime":null})")));
    EXPECT_THROW(
        (void)PairRequest::fromJson(readJsonObject(R"({"code":"1","deviceId":"d","deviceName":"n"})")),
        FormatError);
    // A missing mode breaks the form of the record, but an unknown mode is well-formed text with a
    // bad value, so the two raise different errors.
    EXPECT_THROW((void)PairRequest::fromJson(
                     readJsonObject(R"({"code":"1","deviceId":"d","deviceName":"n","mode":"X"})")),
                 InvalidArgument);
    EXPECT_THROW((void)lockResultFromJson(readJsonObject(R"({"granted":"yes"})")), FormatError);
    EXPECT_THROW((void)lockResultFromJson(readJsonObject(R"({"granted":true,"expiresAt":"1"})")),
                 FormatError);
}

TEST(HubRecordsTest, DeviceTokensAndTheirHashes)
{
    const QString token = makeDeviceToken();
    EXPECT_EQ(token.size(), 43);
    EXPECT_NE(makeDeviceToken(), token);
    // SHA-256 of "abc", URL-safe Base64 with its padding.
    EXPECT_EQ(hashDeviceToken(QStringLiteral("abc")), "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0=");
    // A 32-byte digest takes 43 Base64 digits and one '=', so the length is 44 for any token.
    EXPECT_EQ(hashDeviceToken(token).size(), 44);

    const QUrlQuery query(QStringLiteral("token=q"));
    // A Device header goes before the token in the query, and the blanks around its token are
    // dropped. With another scheme the header is passed over and the query's q is used.
    EXPECT_EQ(deviceTokenFrom("Device  abc ", query), "abc");
    EXPECT_EQ(deviceTokenFrom("Bearer abc", query), "q");
    EXPECT_EQ(deviceTokenFrom("", QUrlQuery()), std::nullopt);
    EXPECT_EQ(deviceTokenFrom("Device ", QUrlQuery()), "");
}

} // namespace
