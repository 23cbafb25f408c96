#pragma once

#include "channels/AlertSound.h"

#include <QFrame>
#include <QWidget>

class AlertSettingsNotifier;
class AlertSoundPlayer;
class ProviderContainer;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class SegmentedChoice;

// One alert event's sound: "Play", the melody (a new one plays a short preview), the volume in
// steps of 0.2 (a preview when the drag ends; off for "Silent" and the system sound) and the
// repeat count. Every change is stored at once. Keys, each followed by "-" + the event's name:
// "sound-play", "sound-melody", "sound-volume", "sound-volume-text", "sound-system-note",
// "sound-repeat-" + 1 ... 3.
class AlertSoundCard final : public QFrame
{
    Q_OBJECT

public:
    AlertSoundCard(AlertEvent event,
                   AlertSettingsNotifier& settings,
                   AlertSoundPlayer& player,
                   QWidget* parent = nullptr);

    // The volume as a whole percentage followed by "%".
    [[nodiscard]] static QString percentText(double volume);

private:
    void showSetting();
    void store(AlertSoundSetting setting, bool preview);
    void play(AlertSoundSetting setting);

    AlertEvent m_event;
    AlertSettingsNotifier& m_settings;
    AlertSoundPlayer& m_player;
    QPushButton* m_play;
    QComboBox* m_melody;
    QLabel* m_speaker;
    QSlider* m_volume;
    QLabel* m_volumeText;
    QLabel* m_systemNote;
    SegmentedChoice* m_repeat;
};

// The body of the "Notification sounds" side panel: a card per alert event.
// What the sound settings use: this device's alert settings and the player of the previews.
struct SoundServices
{
    AlertSettingsNotifier& settings;
    AlertSoundPlayer& player;

    [[nodiscard]] static SoundServices from(ProviderContainer& container);
};

class SoundSettingsPanel final : public QWidget
{
    Q_OBJECT

public:
    SoundSettingsPanel(SoundServices services, QWidget* parent = nullptr);
};

// Opens the panel in a side panel titled "Notification sounds".
void openSoundSettings(QWidget* context, SoundServices services);
