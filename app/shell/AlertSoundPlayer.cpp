/*
 * Plays an alert the set number of times, one sound after the other, and falls back to the system
 * alert when a sound fails. play deals with off, silence and the system alert itself and leaves
 * melodies with a sound file to playOnce, which waits for whichever comes first: finished, failed
 * or the time limit. Both are coroutines, and the player may be destroyed while they wait.
 */
#include "shell/AlertSoundPlayer.h"

#include "core/logging/FileLogger.h"
#include "plugins/api/AudioPlayback.h"

#include <QCoroSignal>
#include <QPointer>

namespace {

// The end of one play, as a signal a coroutine can wait for.
class PlayEnd final : public QObject
{
    Q_OBJECT

public:
    void finish(bool ok, const QString& error)
    {
        // The first result wins: a time limit that fires after the sound finished, or a late
        // answer after the limit, changes nothing.
        if (m_done)
            return;
        m_done = true;
        m_ok = ok;
        m_error = error;
        // Emitted after the result is stored, because the waiting coroutine reads it once resumed.
        emit ended();
    }
    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] bool ok() const { return m_ok; }
    [[nodiscard]] const QString& error() const { return m_error; }

signals:
    void ended();

private:
    bool m_done = false;
    bool m_ok = false;
    QString m_error;
};

const char* soundFileOf(AlertMelody melody)
{
    switch (melody) {
    case AlertMelody::marimba:
        return "marimba";
    case AlertMelody::chime:
        return "chime";
    case AlertMelody::tripleBeep:
        return "triple_beep";
    case AlertMelody::alert:
        return "alert";
    case AlertMelody::soft:
        return "soft";
    case AlertMelody::ring:
        return "ring";
    // These two have no sound file, so the caller gets null and alertSoundUrl an empty URL.
    case AlertMelody::system:
    case AlertMelody::off:
        break;
    }
    return nullptr;
}

} // namespace

QUrl alertSoundUrl(AlertMelody melody)
{
    const char* file = soundFileOf(melody);
    if (!file)
        return {};
    return QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(QString::fromLatin1(file)));
}

AlertSoundPlayer::AlertSoundPlayer(std::shared_ptr<AudioPlayback> playback,
                                   DelayTimerFactory timers,
                                   QObject* parent)
    : QObject(parent)
    , m_playback(std::move(playback))
    , m_timers(std::move(timers))
{
}

AlertSoundPlayer::~AlertSoundPlayer() = default;

QCoro::Task<void> AlertSoundPlayer::play(AlertSoundSetting setting)
{
    if (setting.melody == AlertMelody::off || setting.volume <= 0)
        co_return;
    if (setting.melody == AlertMelody::system) {
        // Nothing is awaited between these calls, unlike the rounds of a melody below.
        for (int i = 0; i < setting.repeat; ++i)
            playSystemAlert();
        co_return;
    }
    // Notices the player's destruction during a wait; it is tested before the next use of a
    // member.
    QPointer<AlertSoundPlayer> self(this);
    // Ends a sound still playing from an earlier call before this one starts.
    if (m_playback)
        m_playback->stop();
    const QUrl source = alertSoundUrl(setting.melody);
    for (int i = 0; i < setting.repeat; ++i) {
        QCoro::Task<bool> playing = playOnce(source, setting.volume);
        const bool ok = co_await std::move(playing);
        if (!self)
            co_return;
        // One failure ends the whole sequence: with repeat 3 and a file that can't be played, the
        // system alert is heard once, not three times.
        if (!ok) {
            playSystemAlert();
            co_return;
        }
    }
}

QCoro::Task<bool> AlertSoundPlayer::playOnce(QUrl source, double volume)
{
    if (!m_playback) {
        logWarning(QStringLiteral("Uyarı sesi çalınamadı"), QStringLiteral("ses çıkışı yok"));
        co_return false;
    }
    // Listening starts before playback does, so a very short sound is not missed. The end is
    // shared with the listener, which the player may keep after this play is over.
    auto end = std::make_shared<PlayEnd>();
    std::unique_ptr<DelayTimer> limit = m_timers();
    // Without this limit a playback that reports neither an end nor a failure would leave the
    // coroutine waiting for good.
    limit->start(playLimit, [end] {
        end->finish(false, QStringLiteral("%1 sn içinde bitmedi").arg(playLimit.count() / 1000));
    });
    m_playback->play(source, volume, [end](AudioPlayback::Event event, const QString& error) {
        if (event == AudioPlayback::Event::finished)
            end->finish(true, {});
        else if (event == AudioPlayback::Event::failed)
            end->finish(false, error);
    });
    // A playback may answer at once (a file it can't open), before anybody waits.
    if (!end->isDone())
        co_await qCoro(end.get(), &PlayEnd::ended);
    // From here on just local variables are used, so this part holds even if the player was
    // destroyed during the wait.
    limit->cancel();
    if (!end->ok())
        logWarning(QStringLiteral("Uyarı sesi çalınamadı"), end->error());
    co_return end->ok();
}

void AlertSoundPlayer::playSystemAlert()
{
    // Without a playback the fallback is silent.
    if (m_playback)
        m_playback->playSystemAlert();
}

#include "AlertSoundPlayer.moc"
