// Wrong pairing codes from thousands of loopback addresses against a hub on 127.0.0.1: they are
// checked only at the rate of all peers together, they leave the code valid, and the log stays
// short whatever their number.
#include "core/logging/FileLogger.h"
#include "sync/hub/HubServerFixture.h"
#include "sync/hub/LoopbackSenders.h"
#include "sync/hub/PairingThrottle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class HubPairingFloodTest : public HubServerFixture
{
protected:
    void SetUp() override
    {
        createAppLogger(m_logs.path());
        HubServerFixture::SetUp();
    }
    void TearDown() override
    {
        HubServerFixture::TearDown();
        setAppLogger(nullptr);
    }

    HubServer::Services services() override
    {
        HubServer::Services services = HubServerFixture::services();
        services.limits.pairingFirstDelayMs = 1000;
        services.limits.pairingCheckIntervalMs = 500;
        services.limits.pairingCheckBurst = 10;
        services.limits.pairingLogIntervalMs = 60'000;
        return services;
    }

    // The log's lines about pairing.
    QStringList logLines()
    {
        appLogger()->waitUntilWritten();
        QStringList lines;
        for (const QFileInfo& file : appLogger()->listLogFiles()) {
            QFile log(file.absoluteFilePath());
            if (log.open(QIODevice::ReadOnly))
                lines += QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return lines.filter(QStringLiteral("Eşleştirme"));
    }

    QByteArray pairRequest(const QString& code, int sender)
    {
        return closingRequest(
            "POST", "/pair",
            pairBody(code, QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-1%1").arg(sender, 11, 10, QChar(u'0')),
                     QStringLiteral("Misafir"), QStringLiteral("TERMINAL")));
    }

    QTemporaryDir m_logs;
};

} // namespace

TEST_F(HubPairingFloodTest, GuessesFromSixThousandAddressesAreCheckedOnlyAtTheRateOfAllAndLeaveTheCodeValid)
{
    const QString code = m_server->currentPairingCode();
    const QString wrong = code == "111111" ? QStringLiteral("222222") : QStringLiteral("111111");
    const int senders = 6000;
    const QList<int> statuses =
        sendFromSenders(m_port, 0, senders, [&](int sender) { return pairRequest(wrong, sender); });
    EXPECT_EQ(statuses.count(403), senders);

    // The clock has not moved: all peers together had their burst of checks, and no more.
    EXPECT_EQ(sendFromSenders(m_port, senders, 1, [&](int sender) { return pairRequest(code, sender); }),
              QList<int>{403});
    const int linesDuringTheFlood = int(logLines().size());
    EXPECT_LE(linesDuringTheFlood, PairingRefusalLog::maxNamedPeers + 1);

    // Half a second later a check is free again, and the code shown all along still pairs.
    m_clock->advance(500);
    EXPECT_EQ(sendFromSenders(m_port, senders + 1, 1, [&](int sender) { return pairRequest(code, sender); }),
              QList<int>{200});

    // Once the interval is over, the flood is told in counts: only the burst was looked at.
    m_clock->advance(60'000);
    (void)sendFromSenders(m_port, senders + 2, 1, [&](int sender) { return pairRequest(wrong, sender); });
    const QStringList lines = logLines();
    EXPECT_LE(lines.size(), 2 * PairingRefusalLog::maxNamedPeers + 3);
    const QString summary = lines.filter(QStringLiteral("başka adresten")).value(0);
    EXPECT_TRUE(summary.contains(
        QStringLiteral("%1 deneme (yanlış kod ").arg(senders + 1 - PairingRefusalLog::maxNamedPeers)))
        << lines.join(QLatin1Char('\n')).toStdString();
    int wrongCodes = 0;
    for (const QString& line : lines.filter(QStringLiteral("yanlış kod")))
        wrongCodes +=
            line.contains(QStringLiteral("deneme ("))
                ? line.section(QStringLiteral("yanlış kod "), 1).section(QLatin1Char(','), 0, 0).toInt()
                : 1;
    EXPECT_EQ(wrongCodes, 10 + 1); // the burst, and the try that ended the interval
}

TEST_F(HubPairingFloodTest, OneSendersRepeatedWrongCodesAreOneLineAndOneCount)
{
    const QString code = m_server->currentPairingCode();
    const QString wrong = code == "111111" ? QStringLiteral("222222") : QStringLiteral("111111");
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(m_client
                      ->post(QStringLiteral("/pair"),
                             pairBody(wrong, terminalId, QStringLiteral("K"), QStringLiteral("TERMINAL")))
                      .status,
                  403);
    EXPECT_EQ(logLines().size(), 1);
    m_clock->advance(60'000);
    m_client->post(QStringLiteral("/pair"),
                   pairBody(wrong, terminalId, QStringLiteral("K"), QStringLiteral("TERMINAL")));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        lines[1].contains(QStringLiteral("adres 127.0.0.1: 50 deneme (yanlış kod 1, beklemesi bitmeden 49, "
                                         "genel sınırda 0)")))
        << lines[1].toStdString();
    EXPECT_EQ(m_server->currentPairingCode(), code);
}

TEST(PairingThrottle, AllPeersTogetherGetTheSteadyRateWhateverTheirNumber)
{
    auto clock = std::make_shared<ManualClock>();
    PairingThrottle throttle(clock, {1000, 60'000, 500, 10});
    int checks = 0;
    // A minute of a try every millisecond, each from an address not seen before.
    for (int ms = 0; ms < 60'000; ++ms) {
        const QString peer = loopbackSender(ms).toString();
        if (throttle.admit(peer) == PairingThrottle::Admission::check) {
            ++checks;
            throttle.recordFailure(peer);
        }
        clock->advance(1);
    }
    EXPECT_EQ(checks, 60'000 / 500 + 10 - 1);
}
