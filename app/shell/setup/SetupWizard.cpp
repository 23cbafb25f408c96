/*
 * Runs first-run setup as a small state machine: a step index moves between 0 and 2, and changes
 * of step, choice or busy state are announced through one signal. Language and role go straight to
 * the device settings and are read back from there, so the wizard keeps no copy that could drift.
 * advance() asks canAdvance(), moves on from steps 0 and 1, and on step 2 runs finishSetup(),
 * which may fill the database before it marks the setup complete. A connecting device leaves
 * through completePairing() instead.
 */
#include "shell/setup/SetupWizard.h"

#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "printing/PreviewPrinterSetup.h"
#include "printing/PrintingRepository.h"
#include "shell/AppLocalizations.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/setup/DatabaseSeeder.h"
#include "shell/setup/SeedPins.h"
#include "sync/SyncWriteContext.h"

#include <QPointer>

SetupWizard::SetupWizard(DeviceSettingsNotifier& device,
                         AppDatabase& database,
                         DeviceIdentity identity,
                         QString appDataFolder,
                         PinHasher pinHasher,
                         QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_database(database)
    , m_identity(std::move(identity))
    , m_appDataFolder(std::move(appDataFolder))
    , m_pinHasher(pinHasher)
{
    // Role and language live in the settings, so their change signal is passed on as the wizard's
    // own; chooseLanguage() and chooseRole() therefore emit nothing themselves.
    connect(&m_device, &DeviceSettingsNotifier::changed, this, &SetupWizard::changed);
}

bool SetupWizard::isConnecting() const
{
    // With no role stored yet this is false, so the third title reads "Starting data" until a role
    // other than hub is chosen.
    const std::optional<DeviceMode> mode = m_device.settings().mode;
    return mode && *mode != DeviceMode::hub;
}

QStringList SetupWizard::stepTitles(const AppLocalizations& l10n) const
{
    return {l10n.pick(QStringLiteral("Dil"), QStringLiteral("Language")),
            l10n.pick(QStringLiteral("Cihaz Rolü"), QStringLiteral("Device Role")),
            isConnecting() ? l10n.pick(QStringLiteral("Hub'a Bağlan"), QStringLiteral("Connect to Hub"))
                           : l10n.pick(QStringLiteral("Başlangıç verisi"), QStringLiteral("Starting data"))};
}

bool SetupWizard::canAdvance() const
{
    // The default case is step 2. It needs an explicit answer about the demo data, and "no" counts
    // as one: the optional then holds false, not nothing. A running finish blocks a second press.
    switch (m_step) {
    case 0:
        return true;
    case 1:
        return m_device.settings().mode.has_value();
    default:
        return !isConnecting() && m_loadDemoData.has_value() && !m_finishing;
    }
}

AppLanguage SetupWizard::shownLanguage(AppLanguage interfaceLanguage) const
{
    return m_device.settings().language.value_or(interfaceLanguage);
}

void SetupWizard::chooseLanguage(AppLanguage language) { m_device.setDeviceLanguage(language); }

void SetupWizard::chooseRole(DeviceMode mode) { m_device.setDeviceMode(mode); }

void SetupWizard::chooseDemoData(bool load)
{
    m_loadDemoData = load;
    emit changed();
}

void SetupWizard::back()
{
    if (m_step > 0)
        setStep(m_step - 1);
}

QCoro::Task<void> SetupWizard::advance(AppLanguage interfaceLanguage)
{
    if (!canAdvance())
        co_return;
    if (m_step < 2) {
        if (m_step == 0 && !m_device.settings().language)
            m_device.setDeviceLanguage(interfaceLanguage);
        setStep(m_step + 1);
        co_return;
    }
    co_await finishSetup();
}

void SetupWizard::completePairing() { m_device.completeSetup(); }

QCoro::Task<void> SetupWizard::finishSetup()
{
    // The wizard can be destroyed while the seeding is suspended, so this guard is checked before
    // the closing code touches members.
    QPointer<SetupWizard> self(this);
    m_finishing = true;
    emit changed();
    try {
        // advance() comes here only when canAdvance() held on step 2, so the optional has a value.
        if (*m_loadDemoData) {
            auto reading = m_database.queryValue(QStringLiteral("SELECT 1 FROM products LIMIT 1"));
            // Deleted products count: a database that ever had a menu gets no sample one.
            const SqlValue anyProduct = co_await std::move(reading);
            if (anyProduct.isNull()) {
                SyncWriteContext writer(m_database, m_identity, OutboxTarget::cloud);
                DatabaseSeeder seeder(m_database, writer, m_identity.deviceId, m_identity.branchId,
                                      SeedPins::load(m_appDataFolder), m_pinHasher);
                co_await seeder.seedDemoData();
                // The sample restaurant prints on screen until real printers are set up: a new
                // user takes an order, sees its kitchen ticket and bill in the preview, and pays.
                PrintingRepository printing(m_database, writer, SystemClock::shared());
                auto preview = setupPreviewPrinter(printing, QStringLiteral("Önizleme"));
                co_await std::move(preview);
            }
        }
    } catch (...) {
        // The busy state is lifted before the exception goes on to the caller. completeSetup()
        // lies after the try block, so a failed seeding does not reach it.
        if (self) {
            m_finishing = false;
            emit changed();
        }
        throw;
    }
    if (!self)
        co_return;
    m_device.completeSetup();
    // Completing the setup notifies listeners that may take the wizard away, hence the second
    // check.
    if (self) {
        m_finishing = false;
        emit changed();
    }
}

void SetupWizard::setStep(int step)
{
    m_step = step;
    emit changed();
}
