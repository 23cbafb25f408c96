#pragma once

#include "plugins/api/AudioPlayback.h"

#include <memory>

class QSoundEffect;

// Plays WAV files through QSoundEffect: it stays silent, without an error, on a machine that
// has no audio device.
class QtAudioPlayback final : public AudioPlayback
{
public:
    QtAudioPlayback();
    ~QtAudioPlayback() override;

    void play(const QUrl& source, double volume) override;
    void stop() override;
    void playSystemAlert() override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};
