#pragma once

#include "plugins/api/AudioPlayback.h"

#include <memory>

class QSoundEffect;

// Plays WAV files through QSoundEffect (Qt's media player crashes on this platform's ffmpeg
// backend). On a machine without an audio device the effect stays silent without an error, so
// the caller's time limit decides.
class QtAudioPlayback final : public AudioPlayback
{
public:
    QtAudioPlayback();
    ~QtAudioPlayback() override;

    void play(const QUrl& source, double volume, Listener listener) override;
    void stop() override;
    void playSystemAlert() override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};
