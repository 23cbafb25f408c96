#pragma once

#include "backoffice/PinHasher.h"
#include "core/DeviceIdentity.h"
#include "core/enums/AppLanguage.h"
#include "core/enums/DeviceMode.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AppDatabase;
class AppLocalizations;
class DeviceSettingsNotifier;

// The first-run wizard's rules, apart from its screen: three steps (language, the device's role,
// then the starting data of a main register or the pairing of any other device). Language and
// role are stored the moment they are chosen; the starting-data choice lives only here. Finishing
// a main register may load the sample restaurant first, and only into a database that has never
// held a product, then sets the setup flag, which takes the router away from the wizard.
class SetupWizard final : public QObject
{
    Q_OBJECT

public:
    // `appDataFolder` holds the seed PINs the sample staff are given.
    SetupWizard(DeviceSettingsNotifier& device,
                AppDatabase& database,
                DeviceIdentity identity,
                QString appDataFolder,
                PinHasher pinHasher = PinHasher(),
                QObject* parent = nullptr);

    [[nodiscard]] int step() const { return m_step; }
    [[nodiscard]] std::optional<bool> loadDemoData() const { return m_loadDemoData; }
    [[nodiscard]] bool isFinishing() const { return m_finishing; }
    // A terminal or waiter device: its last step pairs with the main register.
    [[nodiscard]] bool isConnecting() const;
    [[nodiscard]] QStringList stepTitles(const AppLocalizations& l10n) const;
    // Whether the primary button ("Next", "Start") may be pressed; a connecting device's last
    // step has none.
    [[nodiscard]] bool canAdvance() const;
    [[nodiscard]] bool hasPrimaryAction() const { return !(m_step == 2 && isConnecting()); }

    // The language picked on the first step: the stored one, else the interface's.
    [[nodiscard]] AppLanguage shownLanguage(AppLanguage interfaceLanguage) const;
    void chooseLanguage(AppLanguage language);
    void chooseRole(DeviceMode mode);
    void chooseDemoData(bool load);
    void back();
    // "Next" on steps 0 and 1 (storing the shown language when none was chosen), "Start" on
    // step 2 of a main register. A failure of the demo data leaves the setup unfinished and
    // reaches the caller.
    QCoro::Task<void> advance(AppLanguage interfaceLanguage);
    // A connecting device paired: the setup is complete.
    void completePairing();

signals:
    void changed();

private:
    QCoro::Task<void> finishSetup();
    void setStep(int step);

    DeviceSettingsNotifier& m_device;
    AppDatabase& m_database;
    DeviceIdentity m_identity;
    QString m_appDataFolder;
    PinHasher m_pinHasher;
    int m_step = 0;
    std::optional<bool> m_loadDemoData;
    bool m_finishing = false;
};
