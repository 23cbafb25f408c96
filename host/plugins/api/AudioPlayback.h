#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Plays the application's sound files and the platform's alert sound.
class AudioPlayback
{
public:
    enum class Event
    {
        started,  // the sound is playing
        finished, // it played to its end
        failed,   // it could not be played (missing or unreadable file, no decoder); see the error
    };
    using Listener = std::function<void(Event event, const QString& error)>;

    virtual ~AudioPlayback() = default;

    // Plays `source` (a local file or a resource) once at `volume` from 0 to 1, telling `listener`
    // when it starts and when it ends. A new call replaces the sound still playing; the replaced
    // sound's listener hears nothing more.
    virtual void play(const QUrl& source, double volume, Listener listener) = 0;
    virtual void stop() = 0;
    // The desktop's own alert sound.
    virtual void playSystemAlert() = 0;
};
