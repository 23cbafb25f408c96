#pragma once

#include "shell/AlertSoundSettings.h"

#include <QObject>

#include <memory>

class Preferences;

// The device's alert sounds as one live value, written back one event at a time. A stored
// setting is kept within its bounds (volume 0 ... 1, repeat 1 ... 3), as reading it would.
class AlertSettingsNotifier final : public QObject
{
    Q_OBJECT

public:
    explicit AlertSettingsNotifier(std::shared_ptr<Preferences> prefs, QObject* parent = nullptr);

    [[nodiscard]] const QMap<AlertEvent, AlertSoundSetting>& settings() const { return m_settings; }
    [[nodiscard]] AlertSoundSetting setting(AlertEvent event) const { return m_settings.value(event); }

    void saveAlertSound(AlertEvent event, AlertSoundSetting setting);

signals:
    void changed(AlertEvent event);

private:
    std::shared_ptr<Preferences> m_prefs;
    QMap<AlertEvent, AlertSoundSetting> m_settings;
};
