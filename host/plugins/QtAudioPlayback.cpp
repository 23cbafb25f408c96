#include "plugins/QtAudioPlayback.h"

#include <QApplication>
#include <QSoundEffect>

#include <algorithm>

QtAudioPlayback::QtAudioPlayback() = default;
QtAudioPlayback::~QtAudioPlayback() = default;

void QtAudioPlayback::play(const QUrl& source, double volume)
{
    // A fresh effect per sound: changing the source of a playing effect can drop the new one.
    m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(source);
    m_effect->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
    m_effect->play();
}

void QtAudioPlayback::stop()
{
    if (m_effect)
        m_effect->stop();
}

void QtAudioPlayback::playSystemAlert() { QApplication::beep(); }
