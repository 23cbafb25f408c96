#include "plugins/QtAudioPlayback.h"

#include <QApplication>
#include <QSoundEffect>

#include <algorithm>
#include <memory>

QtAudioPlayback::QtAudioPlayback() = default;
QtAudioPlayback::~QtAudioPlayback() = default;

void QtAudioPlayback::play(const QUrl& source, double volume, Listener listener)
{
    // A fresh effect per sound: changing the source of a playing effect can drop the new one.
    // Replacing the effect disconnects the old one's listener with it.
    m_effect = std::make_unique<QSoundEffect>();
    QSoundEffect* effect = m_effect.get();
    auto started = std::make_shared<bool>(false);
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect, listener, started] {
        if (effect->isPlaying()) {
            *started = true;
            listener(Event::started, {});
        } else if (*started) {
            listener(Event::finished, {});
        }
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, listener, source] {
        if (effect->status() == QSoundEffect::Error)
            listener(Event::failed, QStringLiteral("Ses dosyası çalınamadı: ") + source.toString());
    });
    effect->setSource(source);
    effect->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
    effect->play();
}

void QtAudioPlayback::stop()
{
    if (m_effect)
        m_effect->stop();
}

void QtAudioPlayback::playSystemAlert() { QApplication::beep(); }
