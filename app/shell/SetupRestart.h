#pragma once

// Restarting the setup wizard, as the app settings offer it: the user confirms, a holder of the
// settings permission approves, a backup of the database is made, and only once it exists is the
// device's setup reset (the root view then shows the wizard). The screen supplies the questions
// (its dialogs); the order and the backup rule live here.
#include "core/enums/AppLanguage.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class BackupService;
class DeviceSettingsNotifier;

class SetupRestart
{
public:
    struct Steps
    {
        // "Restart the setup wizard?"; true for yes.
        std::function<QCoro::Task<bool>()> confirm;
        // The approval of a holder of the settings permission; true when approved.
        std::function<QCoro::Task<bool>()> approve;
        // Whether the one who asked still waits (the page is still shown); the restart ends
        // quietly after the step where it stopped waiting.
        std::function<bool()> stillAsked;
    };

    enum class Outcome
    {
        cancelled,    // not confirmed, not approved, or no longer asked
        backupFailed, // nothing was reset
        restarted,
    };

    struct Result
    {
        Outcome outcome = Outcome::cancelled;
        // Why the backup failed, in both languages ("Turkish" / "English").
        std::optional<std::pair<QString, QString>> backupFailure;

        [[nodiscard]] QString failureText(AppLanguage language) const;
    };

    SetupRestart(BackupService& backups, DeviceSettingsNotifier& device);

    [[nodiscard]] QCoro::Task<Result> run(Steps steps);

private:
    BackupService& m_backups;
    DeviceSettingsNotifier& m_device;
};
