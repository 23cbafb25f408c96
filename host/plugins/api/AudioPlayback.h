#pragma once

#include <QUrl>

// Plays the application's sound files and the platform's alert sound.
class AudioPlayback
{
public:
    virtual ~AudioPlayback() = default;

    // Plays `source` (a local file or a resource) once at `volume` from 0 to 1; a new call
    // replaces the sound that is still playing.
    virtual void play(const QUrl& source, double volume) = 0;
    virtual void stop() = 0;
    // The desktop's own alert sound.
    virtual void playSystemAlert() = 0;
};
