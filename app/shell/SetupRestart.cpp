/*
 * Chains the two questions, the backup and the setup reset, each reached only when the one before
 * succeeded. The steps are held by value, so the callbacks last across the waits; the backup
 * service and the device notifier are references and must outlive the run.
 */
#include "shell/SetupRestart.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/BackupError.h"
#include "shell/BackupService.h"
#include "shell/DeviceSettingsNotifier.h"

#include <exception>
#include <utility>

QString SetupRestart::Result::failureText(AppLanguage language) const
{
    if (!backupFailure)
        return {};
    return language == AppLanguage::en ? backupFailure->second : backupFailure->first;
}

SetupRestart::SetupRestart(BackupService& backups, DeviceSettingsNotifier& device)
    : m_backups(backups)
    , m_device(device)
{
}

QCoro::Task<SetupRestart::Result> SetupRestart::run(Steps steps)
{
    auto confirming = steps.confirm();
    const bool confirmed = co_await std::move(confirming);
    // The page may go away while a question is open, so this is asked again after each wait.
    if (!confirmed || !steps.stillAsked())
        co_return Result{};
    auto approving = steps.approve();
    const bool approved = co_await std::move(approving);
    if (!approved || !steps.stillAsked())
        co_return Result{};
    try {
        auto backingUp = m_backups.createBackup();
        co_await std::move(backingUp);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logError(QStringLiteral("Kurulum sihirbazı öncesi yedek alınamadı"), describeException(error));
        Result failed{Outcome::backupFailed, std::nullopt};
        try {
            // Rethrown to sort it by type: a BackupError brings a text for each language, Turkish
            // first as failureText expects; anything else gives one description used for both.
            std::rethrow_exception(error);
        } catch (const BackupError& failure) {
            failed.backupFailure = std::pair(failure.text(AppLanguage::tr), failure.text(AppLanguage::en));
        } catch (...) {
            const QString reason = describeException(error);
            failed.backupFailure = std::pair(reason, reason);
        }
        co_return failed;
    }
    // Leaving here skips only the reset; the backup is already made.
    if (!steps.stillAsked())
        co_return Result{};
    logInfo(QStringLiteral("Kurulum sihirbazı yeniden başlatıldı"));
    m_device.resetSetup();
    co_return Result{Outcome::restarted, std::nullopt};
}
