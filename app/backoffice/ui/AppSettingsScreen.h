#pragma once

#include "backoffice/ui/SoundSettingsPanel.h"
#include "shell/ui/UpdateDialog.h"
#include "sync/ui/ConnectionPathSelector.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class ApprovalService;
class DesktopPlatform;
class DeviceSettingsNotifier;
class KioskSettingsNotifier;
class ProviderContainer;
class SettingsStore;
class SetupRestart;
class StaffSessionNotifier;
class QVBoxLayout;
class SegmentedChoice;
class ToggleSwitch;

// The page at "/settings/app": this device's language, notification sounds, theme and role,
// kiosk mode (with approval), whether staff are asked for the opening cash (with approval, for
// the whole branch), start with the desktop session, quitting while in kiosk mode (with
// approval), the update check and, for holders of the settings permission, restarting the setup
// wizard: after a confirmation and an approval, and only once a backup of the database is made.
// An extra register or a waiter device also chooses there how it reaches the main register.
// Keys: "appSettingsScreen", "app-language-tr|en", "app-sounds", "app-theme-system|light|dark",
// "app-device-role", "app-connection-path", "app-kiosk", "app-ask-opening-cash", "app-autostart",
// "app-quit", "app-check-updates", "app-version", "app-restart-setup", "app-restart-setup-confirm".
// What the app settings use.
struct AppSettingsServices
{
    DeviceSettingsNotifier& device;
    KioskSettingsNotifier& kiosk;
    StaffSessionNotifier& session;
    SettingsStore& settings;
    ApprovalService& approvals;
    DesktopPlatform& desktop;
    SetupRestart& setupRestart;
    SoundServices sounds;
    UpdateServices updates;
    ConnectionPathServices path;
    // The cloud connection's dialog (main register only).
    std::function<QCoro::Task<void>(QWidget* context)> openCloudSettings;

    [[nodiscard]] static AppSettingsServices from(ProviderContainer& container);
};

class AppSettingsScreen final : public QWidget
{
    Q_OBJECT

public:
    AppSettingsScreen(AppSettingsServices services, QWidget* parent = nullptr);

signals:
    // The last guarded action has ended (approved or not); for tests.
    void actionFinished();

private:
    void build();
    QCoro::Task<void> toggleKiosk(bool on);
    QCoro::Task<void> toggleOpeningCash(bool on);
    void toggleAutostart(bool on);
    QCoro::Task<void> quitApp();
    QCoro::Task<void> restartSetup();

    AppSettingsServices m_services;
    QVBoxLayout* m_layout;
    QWidget* m_page = nullptr;
    ToggleSwitch* m_kiosk = nullptr;
    ToggleSwitch* m_openingCash = nullptr;
    ToggleSwitch* m_autostart = nullptr;
    bool m_askOpeningCash = true;
};
