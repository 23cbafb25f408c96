/*
 * Builds the app settings page from the device, kiosk and session state and carries out the
 * actions of its rows. build() creates a complete new page whenever one of those three notifiers
 * reports a change; the opening cash setting is watched separately and updates its switch in
 * place. Switch handlers first put the switch back, then start the change, so the display follows
 * stored state rather than the click. Kiosk, opening cash, quitting and setup restart run as
 * coroutines that ask for approval and check that the screen still exists before going on.
 */
#include "backoffice/ui/AppSettingsScreen.h"

#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/CloudSettingsDialog.h"
#include "backoffice/ui/RequireApproval.h"
#include "backoffice/ui/SettingsRow.h"
#include "backoffice/ui/SoundSettingsPanel.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/AppUpdater.h"
#include "shell/DesktopPlatform.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/KioskSettingsNotifier.h"
#include "shell/SetupRestart.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/ConfirmAction.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/UpdateDialog.h"
#include "shell/ui/Widgets.h"
#include "sync/SettingsStore.h"
#include "sync/ui/ConnectionPathSelector.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Used for both the watch and the save, so a saved value comes back through the watch and moves
// the switch.
const QString askOpeningCashKey = QStringLiteral("pos.ask_opening_cash");

// A device without a role shows a dash. The waiter case leaves the switch to reach the final
// return, which also gives the function a result for a value outside the listed cases.
QString roleText(const std::optional<DeviceMode>& mode, const AppLocalizations& l10n)
{
    if (!mode)
        return QStringLiteral("—");
    switch (*mode) {
    case DeviceMode::hub:
        return l10n.pick(QStringLiteral("Ana Kasa"), QStringLiteral("Main Register"));
    case DeviceMode::terminal:
        return l10n.pick(QStringLiteral("Ek Kasa"), QStringLiteral("Extra Register"));
    case DeviceMode::waiter:
        break;
    }
    return l10n.pick(QStringLiteral("Garson Cihazı"), QStringLiteral("Waiter Device"));
}

// "1.0.0 (12)", or "…" while the version is unknown.
QString versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return QStringLiteral("…");
    return QStringLiteral("%1 (%2)").arg(version).arg(AppUpdater::buildNumberFrom(version));
}

// Whether an approval was given, for a flow that needs no approver.
QCoro::Task<bool> approvedBy(QCoro::Task<std::optional<User>> asking)
{
    // The task is a by-value parameter, so it lives in this coroutine's frame for as long as it is
    // awaited.
    const std::optional<User> approver = co_await std::move(asking);
    co_return approver.has_value();
}

// A switch without its own label: the row says what it is.
ToggleSwitch* rowSwitch(bool on, const QString& key, QWidget* parent)
{
    // The key becomes the object name, by which the switch can be found in the widget tree.
    auto* toggle = new ToggleSwitch({}, on, parent);
    toggle->setObjectName(key);
    toggle->setFixedWidth(60);
    return toggle;
}

} // namespace

AppSettingsServices AppSettingsServices::from(ProviderContainer& container)
{
    // The values are matched to the members by position, so their order must follow the
    // declaration of AppSettingsServices.
    return {container.read(deviceSettingsProvider),
            container.read(kioskSettingsProvider),
            container.read(staffSessionProvider),
            container.read(settingsStoreProvider),
            container.read(approvalServiceProvider),
            container.read(desktopPlatformProvider),
            container.read(setupRestartProvider),
            SoundServices::from(container),
            UpdateServices::from(container),
            ConnectionPathServices::from(container),
            [cloud = CloudSettingsServices::from(container)](QWidget* context) {
                // The leading :: selects the free function; without it the name would find the
                // member openCloudSettings of this struct.
                return ::openCloudSettings(context, cloud);
            }};
}

AppSettingsScreen::AppSettingsScreen(AppSettingsServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("appSettingsScreen"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Language, theme, role, kiosk state and permissions affect texts or which rows exist, so
    // these signals rebuild the page instead of patching single widgets.
    connect(&m_services.device, &DeviceSettingsNotifier::changed, this, [this] { build(); });
    connect(&m_services.kiosk, &KioskSettingsNotifier::changed, this, [this] { build(); });
    connect(&m_services.session, &StaffSessionNotifier::sessionChanged, this, [this] { build(); });
    // The second argument, true, matches a question that is asked unless the setting says
    // otherwise.
    m_services.settings.watchBoolSetting(askOpeningCashKey, true, this, [this](bool on) {
        // Kept apart from the widget, because a later build() creates a new switch and starts it
        // from this value.
        m_askOpeningCash = on;
        if (m_openingCash) {
            // Setting the switch from stored data must not look like a change made by the user.
            const QSignalBlocker quiet(m_openingCash);
            m_openingCash->setChecked(on);
        }
    });
    build();
}

// Assembles the new page completely before the old one is taken out at the end. The member
// pointers to the three switches are reassigned on the way, so afterwards they refer to the new
// page.
void AppSettingsScreen::build()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const DeviceSettings device = m_services.device.settings();
    const KioskSettings kiosk = m_services.kiosk.settings();
    // Decides only whether the restart row is shown; restartSetup still asks for approval when it
    // is used.
    const bool mayRestartSetup = m_services.session.hasPermission(Permission::adminSettings);

    auto* panel = new QFrame;
    panel->setProperty("card", true);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    auto divider = [rows, panel] { rows->addWidget(makeDivider(panel)); };

    // With no language chosen for the device, the one currently in use is shown as selected.
    const AppLanguage language = device.language.value_or(l10n.language());
    auto* languages = new SegmentedChoice(
        QStringLiteral("app-language"),
        {{QStringLiteral("tr"), QStringLiteral("Türkçe")}, {QStringLiteral("en"), QStringLiteral("English")}},
        language == AppLanguage::en ? QStringLiteral("en") : QStringLiteral("tr"),
        [this](const QString& value) {
            // The selector has two values, so everything other than "en" means Turkish.
            m_services.device.setDeviceLanguage(value == QLatin1String("en") ? AppLanguage::en
                                                                             : AppLanguage::tr);
        },
        panel);
    rows->addWidget(new SettingsRow(AppIcon::globe,
                                    l10n.pick(QStringLiteral("Dil"), QStringLiteral("Language")),
                                    std::nullopt, languages, panel));
    divider();

    auto* sounds = new SettingsRow(
        AppIcon::bolt, l10n.pick(QStringLiteral("Bildirim sesleri"), QStringLiteral("Notification sounds")),
        l10n.pick(QStringLiteral("Online sipariş, gelen arama ve uyarı sesleri"),
                  QStringLiteral("Online order, incoming call and warning sounds")),
        nullptr, panel);
    sounds->setObjectName(QStringLiteral("app-sounds"));
    connect(sounds, &SettingsRow::clicked, this, [this] { openSoundSettings(this, m_services.sounds); });
    rows->addWidget(sounds);
    divider();

    // The order must match the numeric values of ThemeMode, because positions are converted both
    // ways. "dark" is at index 2, so choosing it stores ThemeMode(2), and a stored mode of 2
    // selects "dark" again.
    const QList<SegmentedChoice::Segment> themeSegments{
        {QStringLiteral("system"), l10n.pick(QStringLiteral("Sistem"), QStringLiteral("System"))},
        {QStringLiteral("light"), l10n.pick(QStringLiteral("Açık"), QStringLiteral("Light"))},
        {QStringLiteral("dark"), l10n.pick(QStringLiteral("Koyu"), QStringLiteral("Dark"))}};
    // QList::value returns a default-constructed segment for an index outside the list, so an
    // unexpected mode does not read past its end.
    auto* themes = new SegmentedChoice(
        QStringLiteral("app-theme"), themeSegments, themeSegments.value(int(device.themeMode)).value,
        [this, themeSegments](const QString& value) {
            for (qsizetype i = 0; i < themeSegments.size(); ++i) {
                if (themeSegments[i].value == value)
                    m_services.device.setThemeMode(ThemeMode(i));
            }
        },
        panel);
    rows->addWidget(new SettingsRow(AppIcon::settings,
                                    l10n.pick(QStringLiteral("Tema"), QStringLiteral("Theme")), std::nullopt,
                                    themes, panel));
    divider();

    auto* role = makeLabel(roleText(device.mode, l10n), TextStyle::bodyMedium, panel);
    role->setObjectName(QStringLiteral("app-device-role"));
    rows->addWidget(new SettingsRow(AppIcon::apps,
                                    l10n.pick(QStringLiteral("Cihaz rolü"), QStringLiteral("Device role")),
                                    std::nullopt, role, panel));
    divider();

    // The main register's way to the vendor's cloud.
    if (device.mode.value_or(DeviceMode::hub) == DeviceMode::hub) {
        // A device without a role is treated as the main register here. The connection path below
        // tests the role directly, so such a device gets this row and not that one.
        auto* cloud = new SettingsRow(
            AppIcon::globe, l10n.pick(QStringLiteral("Bulut bağlantısı"), QStringLiteral("Cloud connection")),
            l10n.pick(QStringLiteral("Online siparişler ve bulut eşitlemesi"),
                      QStringLiteral("Online orders and cloud sync")),
            nullptr, panel);
        cloud->setObjectName(QStringLiteral("app-cloud"));
        connect(cloud, &SettingsRow::clicked, this,
                [this] { detachTask(m_services.openCloudSettings(this)); });
        rows->addWidget(cloud);
        divider();
    }

    // How an extra register or a waiter device reaches the main register; the main register and
    // a device without a role reach nobody.
    if (device.mode == DeviceMode::terminal || device.mode == DeviceMode::waiter) {
        auto* path = new QWidget(panel);
        path->setObjectName(QStringLiteral("app-connection-path"));
        auto* pathLayout = new QVBoxLayout(path);
        pathLayout->setContentsMargins(16, 12, 16, 12);
        pathLayout->addWidget(new ConnectionPathSelector(m_services.path, path));
        rows->addWidget(path);
        divider();
    }

    // Starts from the stored kiosk state, so a rebuild after an approved change shows the new
    // position.
    m_kiosk = rowSwitch(kiosk.kiosk, QStringLiteral("app-kiosk"), panel);
    // QAbstractButton has already flipped when it emits clicked, so on is the requested state.
    // Pressing a switch that is off gives on = true; it is set back to false and toggleKiosk(true)
    // starts. setChecked does not emit clicked, so the handler does not call itself.
    connect(m_kiosk, &QAbstractButton::clicked, this, [this](bool on) {
        // The switch moves only once the change is approved.
        m_kiosk->setChecked(!on);
        detachTask(toggleKiosk(on));
    });
    rows->addWidget(
        new SettingsRow(AppIcon::lock, l10n.pick(QStringLiteral("Kiosk modu"), QStringLiteral("Kiosk mode")),
                        l10n.pick(QStringLiteral("Tam ekran; pencere kapatılamaz, çıkış yönetici onayıyla"),
                                  QStringLiteral("Full screen; the window cannot be closed, exit needs "
                                                 "manager approval")),
                        m_kiosk, panel));

    // Built from the last watched value, since this setting belongs to neither the device nor the
    // kiosk settings.
    m_openingCash = rowSwitch(m_askOpeningCash, QStringLiteral("app-ask-opening-cash"), panel);
    connect(m_openingCash, &QAbstractButton::clicked, this, [this](bool on) {
        // Put back until the save succeeds; the watch in the constructor then moves it. A refusal
        // or a failed save therefore needs no undo.
        m_openingCash->setChecked(!on);
        detachTask(toggleOpeningCash(on));
    });
    rows->addWidget(new SettingsRow(
        AppIcon::wallet,
        l10n.pick(QStringLiteral("Girişte kasa başlangıcını sor"),
                  QStringLiteral("Ask for opening cash on sign-in")),
        l10n.pick(QStringLiteral(
                      "Kasa açılmamışsa, kasada giriş yapan yetkili personele kasa başlangıcı yapmak isteyip "
                      "istemediği sorulur."),
                  QStringLiteral(
                      "If the register is not open, authorised staff signing in at the register are asked "
                      "whether to enter the opening cash.")),
        m_openingCash, panel));

    m_autostart = rowSwitch(kiosk.autostart, QStringLiteral("app-autostart"), panel);
    connect(m_autostart, &QAbstractButton::clicked, this, [this](bool on) {
        // No approval is asked here, but the switch is still put back first, so a failed update
        // leaves it in its old position.
        m_autostart->setChecked(!on);
        toggleAutostart(on);
    });
    rows->addWidget(new SettingsRow(
        AppIcon::bolt,
        l10n.pick(QStringLiteral("Bilgisayar açılınca başlat"), QStringLiteral("Start with the computer")),
        l10n.pick(QStringLiteral("Oturum açıldığında Brevano otomatik açılır"),
                  QStringLiteral("Brevano opens automatically when you sign in")),
        m_autostart, panel));

    // In kiosk mode the window cannot be closed, so this row offers the way out, subject to
    // approval in quitApp.
    if (kiosk.kiosk) {
        auto* quit = new SettingsRow(AppIcon::logout,
                                     l10n.pick(QStringLiteral("Uygulamadan çık"), QStringLiteral("Quit app")),
                                     std::nullopt, nullptr, panel);
        quit->setObjectName(QStringLiteral("app-quit"));
        connect(quit, &SettingsRow::clicked, this, [this] { detachTask(quitApp()); });
        rows->addWidget(quit);
    }

    auto* updates = new SettingsRow(
        AppIcon::check,
        l10n.pick(QStringLiteral("Güncellemeleri denetle"), QStringLiteral("Check for updates")),
        l10n.pick(QStringLiteral("Yüklü sürüm: "), QStringLiteral("Installed version: ")) + versionText(),
        nullptr, panel);
    updates->setObjectName(QStringLiteral("app-check-updates"));
    connect(updates, &SettingsRow::clicked, this,
            [this] { detachTask(checkForUpdatesNow(this, m_services.updates)); });
    rows->addWidget(updates);

    // Because sessionChanged triggers a rebuild, the row comes and goes with the signed-in
    // member's permission. The divider is inside the condition so that none is left hanging at the
    // end of the list.
    if (mayRestartSetup) {
        divider();
        auto* restart = new SettingsRow(AppIcon::settings,
                                        l10n.pick(QStringLiteral("Kurulum sihirbazını yeniden başlat"),
                                                  QStringLiteral("Restart setup wizard")),
                                        std::nullopt, nullptr, panel);
        restart->setObjectName(QStringLiteral("app-restart-setup"));
        connect(restart, &SettingsRow::clicked, this, [this] { detachTask(restartSetup()); });
        rows->addWidget(restart);
    }

    auto* page = new PageLayout(
        {l10n.pick(QStringLiteral("Uygulama ayarları"), QStringLiteral("App settings")),
         l10n.pick(QStringLiteral("Dil, tema, bildirim sesleri, kiosk, otomatik başlatma, kurulum "
                                  "sihirbazı"),
                   QStringLiteral("Language, theme, sounds, kiosk, autostart, setup wizard")),
         {},
         {panel},
         0,
         true},
        this);
    // A rebuild can be started by a control on the old page, such as the language choice, so that
    // page must survive until its handler has returned. deleteLater puts the deletion off to the
    // event loop, and hiding it keeps it from showing beside the new page meanwhile.
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    m_layout->addWidget(page);
}

QCoro::Task<void> AppSettingsScreen::toggleKiosk(bool on)
{
    // The screen may be destroyed while the approval is open. The coroutine can still resume then,
    // and this pointer, which turns null, tells it to stop before it touches a member.
    QPointer<AppSettingsScreen> self(this);
    auto approving = requireApproval(this, m_services.approvals, Permission::adminSettings,
                                     QStringLiteral("settings.kiosk"));
    const std::optional<User> approver = co_await std::move(approving);
    if (!self)
        co_return;
    // An empty approver means no approval was given; the setting stays and the switch already
    // shows the old state.
    if (approver)
        m_services.kiosk.setKiosk(on);
    // Emitted after a refusal too, so it marks the end of the flow and not its success.
    emit actionFinished();
}

QCoro::Task<void> AppSettingsScreen::toggleOpeningCash(bool on)
{
    QPointer<AppSettingsScreen> self(this);
    // This setting needs the work period permission rather than the admin one used by the other
    // approvals on this screen.
    auto approving = requireApproval(this, m_services.approvals, Permission::workPeriodManage,
                                     QStringLiteral("settings.ask_opening_cash"));
    const std::optional<User> approver = co_await std::move(approving);
    if (!self)
        co_return;
    if (approver) {
        // A failed save is logged and goes no further, so the flow still reaches actionFinished.
        // The switch keeps its old position because no new value arrives from the watch.
        try {
            auto saving = m_services.settings.setBoolSetting(askOpeningCashKey, on);
            co_await std::move(saving);
        } catch (...) {
            logError(QStringLiteral("Ayar kaydedilemedi"), describeException(std::current_exception()));
        }
    }
    // Saving suspended the coroutine a second time, so the earlier test of self no longer holds.
    if (self)
        emit self->actionFinished();
}

void AppSettingsScreen::toggleAutostart(bool on)
{
    // Success needs no message; a false result is reported in a snack bar.
    if (m_services.kiosk.updateAutostart(on))
        return;
    SnackBar::show(this,
                   AppLocalizations::of(this).pick(QStringLiteral("Otomatik başlatma ayarlanamadı"),
                                                   QStringLiteral("Could not set up automatic start")),
                   std::nullopt, QStringLiteral("autostart-failed"));
}

QCoro::Task<void> AppSettingsScreen::quitApp()
{
    QPointer<AppSettingsScreen> self(this);
    auto approving =
        requireApproval(this, m_services.approvals, Permission::adminSettings, QStringLiteral("app.quit"));
    const std::optional<User> approver = co_await std::move(approving);
    if (!self)
        co_return;
    // Emitted before closing, so listeners hear of it while the application is still running.
    emit actionFinished();
    if (approver)
        m_services.desktop.closeApplication();
}

QCoro::Task<void> AppSettingsScreen::restartSetup()
{
    QPointer<AppSettingsScreen> self(this);
    // Taken before the first suspension and copied into the confirm step, so the question and a
    // later failure message use the same language.
    const AppLocalizations l10n = AppLocalizations::of(this);
    SetupRestart::Steps steps;
    // The steps are only defined here; SetupRestart::run receives them and calls them. Each one
    // returns its task without awaiting it.
    steps.confirm = [this, l10n] {
        return confirmAction(
            this,
            {AppIcon::settings,
             l10n.pick(QStringLiteral("Kurulum sihirbazı yeniden başlatılsın mı?"),
                       QStringLiteral("Restart the setup wizard?")),
             l10n.pick(
                 QStringLiteral("Bu cihazın rolü ve eşleştirmesi yeniden seçilir; bir cihazla eşleştirmek "
                                "yerel verinin yerine ana kasanınkini koyar. Önce veritabanının yedeği "
                                "alınır."),
                 QStringLiteral("This device's role and pairing are chosen again; pairing with a device "
                                "replaces the local data with the main register's. A backup of the "
                                "database is made first.")),
             l10n.pick(QStringLiteral("Yeniden başlat"), QStringLiteral("Restart")),
             QStringLiteral("app-restart-setup"), QStringLiteral("app-restart-setup-confirm")});
    };
    // The run needs a yes or no, so approvedBy reduces the approving user to a bool.
    steps.approve = [this] {
        return approvedBy(requireApproval(this, m_services.approvals, Permission::adminSettings,
                                          QStringLiteral("settings.setup_reset")));
    };
    // Captures the guarded pointer by value and not this, so the question can still be answered
    // after the screen is gone.
    steps.stillAsked = [self] { return !self.isNull(); };
    auto restarting = m_services.setupRestart.run(std::move(steps));
    const SetupRestart::Result result = co_await std::move(restarting);
    if (!self)
        co_return;
    // A failed backup is the one outcome reported here, with the reason appended in the current
    // language; the others end without a message from this screen.
    if (result.outcome == SetupRestart::Outcome::backupFailed)
        SnackBar::show(this,
                       l10n.pick(QStringLiteral("Yedek alınamadığı için kurulum sihirbazı başlatılmadı. "),
                                 QStringLiteral("The setup wizard was not started because no backup could be "
                                                "made. ")) +
                           result.failureText(l10n.language()),
                       std::nullopt, QStringLiteral("restart-setup-failed"));
    emit actionFinished();
}
