/*
 * Checks how the main register obtains relay credentials from the cloud for a paired device, and
 * how it withdraws them. The tests call the link directly, then through the hub server's own
 * route, and compare the answers with what the test cloud recorded. The site's preferences and
 * token store are the shared state: they decide whether there is a cloud to ask, and tests change
 * them between calls.
 */
#include "sync/cloud/CloudLink.h"

#include "HubSide.h"
#include "core/errors/FormatError.h"
#include "sync/cloud/CloudException.h"

namespace {

class CloudLinkTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        m_hub = makeHub();
        // Built once, yet a test that clears the cloud token afterwards gets no credentials, so
        // the link looks the token up at call time, not here.
        m_link = std::make_unique<CloudLink>(*m_hub->prefs, *m_hub->tokens, m_scheduler);
        m_device.deviceId = deviceAId;
        m_device.name = QStringLiteral("Garson 1");
        m_device.mode = QStringLiteral("WAITER");
    }

    std::unique_ptr<Site> m_hub;
    std::unique_ptr<CloudLink> m_link;
    PairedDevice m_device;
};

} // namespace

TEST_F(CloudLinkTest, RegistersTheDeviceAndHandsItTheRelayCredentials)
{
    auto other = makeSite(QStringLiteral("other"), otherId, true);
    // One change stands in the cloud before the device registers, so the expected cursor is 1 and
    // can't be mistaken for the 0 used when an answer carries none.
    other->writeProduct(QStringLiteral("Çay"));
    (void)awaitTask(otherOrigin()->push(PushRequest{otherId, outboxChanges(*other)}));

    const std::optional<RelayCredentials> answer = awaitTask(m_link->linkDevice(m_device));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->baseUrl, m_cloud.baseUrl());
    EXPECT_EQ(answer->token, m_cloud.relayTokenOf(deviceAId));
    EXPECT_EQ(answer->branchId, m_cloud.branchId());
    EXPECT_EQ(answer->cursor, 1); // starts after what the cloud already holds
    const QJsonObject registered = m_cloud.dumpState().value("relayDevices").toArray().at(0).toObject();
    EXPECT_EQ(registered.value("name").toString(), QStringLiteral("Garson 1"));
    EXPECT_EQ(registered.value("mode").toString(), QStringLiteral("WAITER"));

    awaitTask(m_link->unlinkDevice(deviceAId));
    EXPECT_FALSE(m_cloud.relayTokenOf(deviceAId));
}

TEST_F(CloudLinkTest, AnAnswerWithoutCursorStartsAtZeroAndAFailedRegistrationReachesTheCaller)
{
    m_cloud.answerNextRaw(200, R"({"token":"t","branchId":"b"})", 1, QStringLiteral("/relay/devices"));
    EXPECT_EQ(awaitTask(m_link->linkDevice(m_device))->cursor, 0);

    // An answer without a token must fail to parse, not give half-filled credentials. The 503
    // below raises a different exception type, so a caller can tell a malformed answer from a
    // failed request.
    m_cloud.answerNextRaw(200, R"({"branchId":"b"})", 1, QStringLiteral("/relay/devices"));
    EXPECT_THROW((void)awaitTask(m_link->linkDevice(m_device)), FormatError);
    m_cloud.failNext(503, {}, 1, QStringLiteral("/relay/devices"));
    EXPECT_THROW((void)awaitTask(m_link->linkDevice(m_device)), CloudException);
}

TEST_F(CloudLinkTest, WithoutACloudThereIsNothingToLink)
{
    // The address stays in the preferences: a missing token alone is enough to get no credentials
    // and send no request.
    awaitTask(m_hub->tokens->writeToken(QString::fromLatin1(TokenStore::cloudToken), std::nullopt));
    EXPECT_FALSE(awaitTask(m_link->linkDevice(m_device)));
    awaitTask(m_link->unlinkDevice(deviceAId));
    EXPECT_TRUE(m_cloud.requests().isEmpty());
}

TEST_F(CloudLinkTest, TheHubServersCloudLinkRouteAnswersWithItAndUnpairingUnlinks)
{
    HubSide hubSide(*m_hub, m_clock, m_scheduler);
    const QString token = hubSide.pair(deviceAId, QStringLiteral("WAITER"));

    const HttpAnswer linked = hubSide.cloudLink(token);
    ASSERT_EQ(linked.status, 200) << linked.body.constData();
    EXPECT_EQ(linked.json().value("baseUrl").toString(), m_cloud.baseUrl());
    EXPECT_EQ(linked.json().value("token").toString(), m_cloud.relayTokenOf(deviceAId));
    EXPECT_EQ(linked.json().value("branchId").toString(), m_cloud.branchId());
    EXPECT_EQ(linked.json().value("cursor").toInteger(), 0);

    m_cloud.failNext(503, {}, 1, QStringLiteral("/relay/devices"));
    EXPECT_EQ(hubSide.cloudLink(token).errorCode(), QStringLiteral("CLOUD_ERROR"));

    awaitTask(hubSide.server->unpairDevice(deviceAId));
    EXPECT_FALSE(m_cloud.relayTokenOf(deviceAId));

    const QString other = hubSide.pair(otherId);
    // The first device is unpaired by now, so a second one asks. Having no cloud gives 404 and a
    // code of its own, apart from the CLOUD_ERROR of a cloud that failed.
    awaitTask(m_hub->tokens->writeToken(QString::fromLatin1(TokenStore::cloudToken), std::nullopt));
    const HttpAnswer unavailable = hubSide.cloudLink(other);
    EXPECT_EQ(unavailable.status, 404);
    EXPECT_EQ(unavailable.errorCode(), QStringLiteral("CLOUD_UNAVAILABLE"));
}
