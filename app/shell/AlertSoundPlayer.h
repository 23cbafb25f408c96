#pragma once

#include "channels/AlertSound.h"
#include "core/time/DelayTimer.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>

class AudioPlayback;

// Plays one alert setting: nothing for "off" or a volume of 0; the platform's alert sound
// `repeat` times for "system"; otherwise the melody's file `repeat` times, each play after the
// previous one has ended. It never fails: a play that errs, or that has not ended 6 s after it
// started, logs "Uyarı sesi çalınamadı" and starts the platform's alert sound once instead, and
// no further repetition follows. One player per application scope; a later sound replaces an
// earlier one, which then waits out its limit.
class AlertSoundPlayer final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds playLimit{6000};

    // Without a playback device every sound goes straight to the fallback path.
    explicit AlertSoundPlayer(std::shared_ptr<AudioPlayback> playback,
                              DelayTimerFactory timers = eventLoopDelayTimers(),
                              QObject* parent = nullptr);
    ~AlertSoundPlayer() override;

    // Completes when the last repetition has ended or the fallback has started.
    QCoro::Task<void> play(AlertSoundSetting setting);

private:
    // True when the file played to its end within the limit; otherwise logs why.
    QCoro::Task<bool> playOnce(QUrl source, double volume);
    void playSystemAlert();

    std::shared_ptr<AudioPlayback> m_playback;
    DelayTimerFactory m_timers;
};

// "qrc:/sounds/" + file name + ".wav"; an empty URL for "system" and "off".
[[nodiscard]] QUrl alertSoundUrl(AlertMelody melody);
