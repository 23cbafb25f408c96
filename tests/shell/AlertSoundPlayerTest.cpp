#include "shell/AlertSoundPlayer.h"

#include "core/config/Preferences.h"
#include "plugins/api/AudioPlayback.h"
#include "shell/AlertSoundSettings.h"
#include "support/AwaitTask.h"
#include "support/ManualTimers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The host's audio plug-in as the player sees it. Real playback can't be observed on a machine
// without a sound device (QSoundEffect stays silent and reports nothing), so the test plays the
// device: it starts and ends sounds when told.
class ScriptedPlayback final : public AudioPlayback
{
public:
    void play(const QUrl& source, double volume, Listener listener) override
    {
        plays.append(source);
        volumes.append(volume);
        m_listener = std::move(listener);
        if (failNext) {
            failNext = false;
            m_listener(Event::failed, QStringLiteral("no such file"));
        }
    }
    void stop() override { ++stops; }
    void playSystemAlert() override { ++systemAlerts; }

    void startAndFinish()
    {
        Listener listener = m_listener;
        listener(Event::started, {});
        listener(Event::finished, {});
    }

    QList<QUrl> plays;
    QList<double> volumes;
    int stops = 0;
    int systemAlerts = 0;
    bool failNext = false;

private:
    Listener m_listener;
};

class AlertSoundPlayerTest : public ::testing::Test
{
protected:
    std::shared_ptr<ScriptedPlayback> m_playback = std::make_shared<ScriptedPlayback>();
    ManualTimers m_timers;
    AlertSoundPlayer m_player{m_playback, m_timers.factory()};
};

} // namespace

TEST_F(AlertSoundPlayerTest, OffAndSilentSettingsPlayNothing)
{
    for (const AlertSoundSetting setting :
         {AlertSoundSetting{AlertMelody::off, 1.0, 3}, AlertSoundSetting{AlertMelody::chime, 0.0, 2},
          AlertSoundSetting{AlertMelody::system, -1.0, 1}})
        awaitTask(m_player.play(setting));
    EXPECT_TRUE(m_playback->plays.isEmpty());
    EXPECT_EQ(m_playback->systemAlerts, 0);
}

TEST_F(AlertSoundPlayerTest, SystemPlaysThePlatformSoundRepeatTimes)
{
    awaitTask(m_player.play({AlertMelody::system, 0.5, 3}));
    EXPECT_EQ(m_playback->systemAlerts, 3);
    EXPECT_TRUE(m_playback->plays.isEmpty());
}

TEST_F(AlertSoundPlayerTest, RepeatsStartEachAfterThePreviousHasEnded)
{
    QCoro::Task<void> playing = m_player.play({AlertMelody::chime, 0.8, 2});
    ASSERT_EQ(m_playback->plays.size(), 1);
    EXPECT_EQ(m_playback->plays[0], QUrl(QStringLiteral("qrc:/sounds/chime.wav")));
    EXPECT_DOUBLE_EQ(m_playback->volumes[0], 0.8);
    EXPECT_EQ(m_timers.timers().last()->delay(), AlertSoundPlayer::playLimit);
    m_playback->startAndFinish();
    ASSERT_TRUE(waitUntil([&] { return m_playback->plays.size() == 2; }));
    m_playback->startAndFinish();
    awaitTask(std::move(playing));
    EXPECT_EQ(m_playback->systemAlerts, 0);
    EXPECT_EQ(m_timers.pendingCount(), 0);
}

TEST_F(AlertSoundPlayerTest, AFailedPlayFallsBackOnceWhateverTheRepeat)
{
    m_playback->failNext = true;
    awaitTask(m_player.play({AlertMelody::tripleBeep, 1.0, 3}));
    EXPECT_EQ(m_playback->plays.size(), 1);
    EXPECT_EQ(m_playback->plays[0], QUrl(QStringLiteral("qrc:/sounds/triple_beep.wav")));
    EXPECT_EQ(m_playback->systemAlerts, 1);
}

TEST_F(AlertSoundPlayerTest, ASoundStillPlayingAfterSixSecondsFallsBackAndStopsRepeating)
{
    QCoro::Task<void> playing = m_player.play({AlertMelody::ring, 1.0, 3});
    ASSERT_EQ(m_timers.pendingCount(), 1);
    m_timers.firePending(); // the 6 s pass without an end
    awaitTask(std::move(playing));
    EXPECT_EQ(m_playback->plays.size(), 1);
    EXPECT_EQ(m_playback->systemAlerts, 1);
}

TEST_F(AlertSoundPlayerTest, EverySoundFileIsDeliveredWithTheApplication)
{
    for (AlertMelody melody : {AlertMelody::marimba, AlertMelody::chime, AlertMelody::tripleBeep,
                               AlertMelody::alert, AlertMelody::soft, AlertMelody::ring}) {
        const QString path = QLatin1Char(':') + alertSoundUrl(melody).path();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(12);
        EXPECT_TRUE(header.startsWith("RIFF") && header.endsWith("WAVE"));
        EXPECT_GT(file.size(), 10000);
    }
    EXPECT_TRUE(alertSoundUrl(AlertMelody::system).isEmpty());
}

TEST(AlertSoundSettingsTest, DefaultsFillGapsAndValuesAreKeptInRange)
{
    QTemporaryDir dir;
    Preferences prefs(Preferences::filePathIn(dir.path()));
    EXPECT_EQ(loadAlertSoundSettings(prefs).value(AlertEvent::onlineOrder),
              (AlertSoundSetting{AlertMelody::marimba, 0.9, 2}));
    EXPECT_EQ(loadAlertSoundSettings(prefs).value(AlertEvent::incomingCall),
              (AlertSoundSetting{AlertMelody::ring, 1.0, 1}));

    prefs.setString(QStringLiteral("sound.warning.melody"), QStringLiteral("tripleBeep"));
    prefs.setDouble(QStringLiteral("sound.warning.volume"), 3.5);
    prefs.setInt(QStringLiteral("sound.warning.repeat"), 9);
    prefs.setString(QStringLiteral("sound.onlineOrder.melody"), QStringLiteral("triple_beep"));
    prefs.setInt(QStringLiteral("sound.onlineOrder.repeat"), 0);
    const QMap<AlertEvent, AlertSoundSetting> settings = loadAlertSoundSettings(prefs);
    EXPECT_EQ(settings.value(AlertEvent::warning), (AlertSoundSetting{AlertMelody::tripleBeep, 1.0, 3}));
    EXPECT_EQ(settings.value(AlertEvent::onlineOrder), (AlertSoundSetting{AlertMelody::marimba, 0.9, 1}));
}
