/*
 * Runs a realtime channel against the fixture's test cloud while the channel's timers stand on a
 * manual scheduler. Tests therefore wait in two ways: waitUntil() lets network traffic arrive, and
 * advance() makes a timer fall due. startChannel() builds and starts a channel whose callback
 * appends to m_events, and reconnectWait() reads the timer armed after a loss. The last test needs
 * no connection and checks how a configuration becomes a socket address.
 */
#include "sync/cloud/RealtimeChannel.h"

#include "CloudFixture.h"

#include <QTcpServer>

namespace {

class RealtimeChannelTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        m_cloud.addHubToken(hubToken, hubId);
    }
    // m_events is declared after m_channel and would be destroyed before it. Dropping the channel
    // here keeps its callback from outliving the list it writes to.
    void TearDown() override { m_channel.reset(); }

    // A further call replaces the channel but leaves m_events as it is, so events of an earlier
    // channel would still be in the list.
    RealtimeChannel& startChannel()
    {
        // The client's own deadlines run on real time, so that the manual scheduler holds only
        // the channel's timers.
        auto client = std::make_unique<CloudClient>(m_cloud.baseUrl(), hubToken, QStringLiteral("tr"));
        m_channel = std::make_unique<RealtimeChannel>(
            std::move(client),
            [this](const QString& event, const QJsonObject& data) {
                m_events.append({event, data});
            },
            m_scheduler);
        m_channel->start();
        return *m_channel;
    }
    bool connected()
    {
        return waitUntil([this] { return m_channel->isConnected(); });
    }
    // The reconnect wait armed now, once the loss has been seen.
    qint64 reconnectWait()
    {
        // No real wait is negative, so -1 makes the caller's comparison fail when the loss is not
        // seen in time.
        if (!waitUntil([this] { return m_channel->isWaitingToReconnect(); }))
            return -1;
        // Takes the first pending one-shot for the reconnect timer, so no other one-shot may stand
        // ahead of it.
        return m_scheduler->pendingOneShots().first();
    }

    std::unique_ptr<RealtimeChannel> m_channel;
    QList<std::pair<QString, QJsonObject>> m_events;
};

} // namespace

TEST_F(RealtimeChannelTest, SubscribesWithTheCloudsAuthorisationAndHandsOverItsChannelsEvents)
{
    startChannel();
    ASSERT_TRUE(connected());
    EXPECT_EQ(m_cloud.subscribedSockets(), 1);
    EXPECT_EQ(m_channel->channelName(), m_cloud.channelName());
    EXPECT_EQ(m_channel->attempts(), 0);

    // Three frames that must not reach the callback go ahead of the valid one. Frames arrive in
    // order, so once the valid event is there the others have been dealt with, and a list of one
    // shows they were held back.
    m_cloud.sendRealtimeRaw(QStringLiteral("not json"));
    m_cloud.sendRealtimeRaw(QStringLiteral(R"({"event":"changed","channel":"private-other","data":"{}"})"));
    m_cloud.sendRealtimeRaw(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
    m_cloud.broadcast(QStringLiteral("changed"), {{"origin", otherId}});
    ASSERT_TRUE(waitUntil([this] { return !m_events.isEmpty(); }));
    ASSERT_EQ(m_events.size(), 1);
    EXPECT_EQ(m_events[0].first, QStringLiteral("changed"));
    EXPECT_EQ(m_events[0].second.value("origin").toString(), otherId);
    EXPECT_TRUE(waitUntil(
        [this] { return m_cloud.realtimeFramesReceived().contains(QStringLiteral("pusher:pong")); }));
    EXPECT_TRUE(m_channel->isConnected());
}

TEST_F(RealtimeChannelTest, PingsEveryActivityTimeoutButNoMoreOftenThanEveryTenSeconds)
{
    // Seconds announced by the cloud against the expected period in milliseconds: 120 is taken as
    // it is, 5 is raised to the floor of 10 s, and the unusable -1 gives 60 s.
    const QList<std::pair<int, qint64>> cases{{120, 120'000}, {5, 10'000}, {-1, 60'000}};
    for (const auto& [timeout, period] : cases) {
        SCOPED_TRACE(timeout);
        m_cloud.setActivityTimeout(timeout);
        startChannel();
        ASSERT_TRUE(connected());
        EXPECT_EQ(m_scheduler->repeatingPeriods(), QList<qint64>{period});
        // The cloud's ping count runs on across the cases, so each round compares with its own
        // starting value.
        const int pings = m_cloud.pingsReceived();
        m_scheduler->advance(period);
        EXPECT_TRUE(waitUntil([&] { return m_cloud.pingsReceived() == pings + 1; }));
        // Removes this round's repeating timer; otherwise the next round could find two periods in
        // the scheduler.
        m_channel.reset();
    }
}

TEST_F(RealtimeChannelTest, ReconnectsAfterFiveTenTwentySecondsUntilASubscriptionSucceeds)
{
    startChannel();
    ASSERT_TRUE(connected());
    // New connections are refused before the drop, so the timed attempts below fail and the wait
    // grows.
    m_cloud.setRealtimeAccepting(false);
    m_cloud.dropRealtimeSockets();
    QList<qint64> waits;
    for (int i = 0; i < 3; ++i) {
        waits.append(reconnectWait());
        // The third wait is left armed. Advancing 5 s and then 10 s gives two failed attempts on
        // top of the first loss, hence three attempts, and the 20 s timer is the one that later
        // connects.
        if (i < 2)
            m_scheduler->advance(waits.last());
    }
    EXPECT_EQ(waits, (QList<qint64>{5'000, 10'000, 20'000}));
    EXPECT_EQ(m_channel->attempts(), 3);

    m_cloud.setRealtimeAccepting(true);
    m_scheduler->advance(20'000);
    ASSERT_TRUE(connected());
    // A successful subscription clears the count, so the next loss begins at 5 s again instead of
    // going on from 20 s.
    EXPECT_EQ(m_channel->attempts(), 0);
    m_cloud.dropRealtimeSockets();
    EXPECT_EQ(reconnectWait(), 5'000);
}

TEST_F(RealtimeChannelTest, ASocketThatDoesNotOpenInTenSecondsCountsAsLost)
{
    QTcpServer silent; // accepts, never answers the handshake
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // This configuration is served once and points the channel at the silent server's port.
    m_cloud.answerNextRaw(
        200,
        QStringLiteral(R"({"enabled":true,"channel":"c","host":"127.0.0.1","port":%1,"key":"k"})")
            .arg(silent.serverPort())
            .toUtf8(),
        1, QStringLiteral("/realtime"));
    startChannel();
    // The pending connection shows that the attempt is under way; advancing earlier could pass the
    // time before the connect timer is armed.
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    m_scheduler->advance(RealtimeChannel::connectTimeoutMs);
    EXPECT_EQ(reconnectWait(), 5'000);
    EXPECT_EQ(m_channel->attempts(), 1);
    m_scheduler->advance(5'000); // the next configuration is the test cloud's own
    EXPECT_TRUE(connected());
}

TEST_F(RealtimeChannelTest, AFailedAuthorisationOrAnOversizedFrameDropsTheConnection)
{
    // One failed authorisation is enough: an open socket without a subscription does not count as
    // connected.
    m_cloud.failNext(500, {}, 1, QStringLiteral("/broadcasting/auth"));
    startChannel();
    EXPECT_EQ(reconnectWait(), 5'000);
    EXPECT_FALSE(m_channel->isConnected());
    m_scheduler->advance(5'000);
    ASSERT_TRUE(connected());

    // One character above the limit. The letter is ASCII, so characters and UTF-8 bytes come to
    // the same number.
    m_cloud.sendRealtimeRaw(QString(int(RealtimeChannel::maxFrameBytes) + 1, QLatin1Char('x')));
    EXPECT_EQ(reconnectWait(), 5'000);
    EXPECT_FALSE(m_channel->isConnected());
}

TEST_F(RealtimeChannelTest, AsksAgainInFifteenMinutesWhileTheChannelIsDisabled)
{
    m_cloud.setRealtimeEnabled(false);
    startChannel();
    // A disabled channel is not a lost one: the wait is fixed and the attempts stay at 0.
    EXPECT_EQ(reconnectWait(), RealtimeChannel::disabledRetryMs);
    EXPECT_EQ(m_channel->attempts(), 0);
    m_cloud.setRealtimeEnabled(true);
    m_scheduler->advance(RealtimeChannel::disabledRetryMs);
    EXPECT_TRUE(connected());
}

TEST_F(RealtimeChannelTest, StoppingLeavesNoTimerArmedAndADropSchedulesNothing)
{
    startChannel();
    ASSERT_TRUE(connected());
    m_channel->stop();
    // Timers must be gone as soon as stop() returns, while the cloud notices the closed socket
    // later and has to be waited for.
    EXPECT_TRUE(m_scheduler->pendingOneShots().isEmpty());
    EXPECT_TRUE(m_scheduler->repeatingPeriods().isEmpty());
    EXPECT_TRUE(waitUntil([this] { return m_cloud.subscribedSockets() == 0; }));
    m_cloud.dropRealtimeSockets();
    m_scheduler->advance(600'000);
    EXPECT_TRUE(m_scheduler->pendingOneShots().isEmpty());
    EXPECT_FALSE(m_channel->isConnected());
}

TEST(RealtimeSocketUrlTest, TakesSchemeHostPortAndKeyFromTheConfiguration)
{
    // Turns a missing address into "none", so that both outcomes can be compared as strings.
    const auto url = [](const QJsonObject& config) {
        const std::optional<QUrl> address = realtimeSocketUrl(config);
        return address ? address->toString() : QStringLiteral("none");
    };
    // Without a port, https gives wss on 443, and http below gives ws on 80.
    EXPECT_EQ(
        url({{"channel", "c"}, {"scheme", "https"}, {"host", "ws.example"}, {"key", "k"}}),
        QStringLiteral("wss://ws.example:443/app/k?protocol=7&client=brevano-qt&version=1.0&flash=false"));
    EXPECT_EQ(url({{"channel", "c"}, {"scheme", "http"}, {"host", "ws.example"}, {"key", "k"}}).left(26),
              QStringLiteral("ws://ws.example:80/app/k?p"));
    // The fraction of a port is cut off, not rounded: 6001.7 becomes 6001. Without a scheme the
    // address here is plain ws.
    EXPECT_EQ(url({{"channel", "c"}, {"host", "h"}, {"port", 6001.7}, {"key", "k"}}).left(16),
              QStringLiteral("ws://h:6001/app/"));
    EXPECT_EQ(url({{"host", "h"}}), QStringLiteral("none"));
    EXPECT_EQ(url({{"channel", "c"}}), QStringLiteral("none"));
    EXPECT_EQ(url({{"channel", "c"}, {"host", "h"}, {"port", 70000}}), QStringLiteral("none"));
}
