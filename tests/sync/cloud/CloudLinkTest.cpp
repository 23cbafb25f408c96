#include "sync/cloud/CloudLink.h"

#include "CloudFixture.h"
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
    other->writeProduct(QStringLiteral("Çay"));
    (void)awaitTask(otherOrigin()->push(PushRequest{otherId, outboxChanges(*other)}));

    const std::optional<QJsonObject> answer = awaitTask(m_link->linkDevice(m_device));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("baseUrl").toString(), m_cloud.baseUrl());
    EXPECT_EQ(answer->value("token").toString(), m_cloud.relayTokenOf(deviceAId));
    EXPECT_EQ(answer->value("branchId").toString(), m_cloud.branchId());
    EXPECT_EQ(answer->value("cursor").toInteger(), 1); // starts after what the cloud already holds
    const QJsonObject registered = m_cloud.dumpState().value("relayDevices").toArray().at(0).toObject();
    EXPECT_EQ(registered.value("name").toString(), QStringLiteral("Garson 1"));
    EXPECT_EQ(registered.value("mode").toString(), QStringLiteral("WAITER"));

    awaitTask(m_link->unlinkDevice(deviceAId));
    EXPECT_FALSE(m_cloud.relayTokenOf(deviceAId));
}

TEST_F(CloudLinkTest, AnAnswerWithoutCursorStartsAtZeroAndAFailedRegistrationReachesTheCaller)
{
    m_cloud.answerNextRaw(200, R"({"token":"t","branchId":"b"})", 1, QStringLiteral("/relay/devices"));
    EXPECT_EQ(awaitTask(m_link->linkDevice(m_device))->value("cursor").toInteger(), 0);

    m_cloud.answerNextRaw(200, R"({"branchId":"b"})", 1, QStringLiteral("/relay/devices"));
    EXPECT_THROW((void)awaitTask(m_link->linkDevice(m_device)), FormatError);
    m_cloud.failNext(503, {}, 1, QStringLiteral("/relay/devices"));
    EXPECT_THROW((void)awaitTask(m_link->linkDevice(m_device)), CloudException);
}

TEST_F(CloudLinkTest, WithoutACloudThereIsNothingToLink)
{
    awaitTask(m_hub->tokens->writeToken(QString::fromLatin1(TokenStore::cloudToken), std::nullopt));
    EXPECT_FALSE(awaitTask(m_link->linkDevice(m_device)));
    awaitTask(m_link->unlinkDevice(deviceAId));
    EXPECT_TRUE(m_cloud.requests().isEmpty());
}
