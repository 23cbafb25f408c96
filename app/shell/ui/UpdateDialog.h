#pragma once

#include "shell/AppUpdate.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class AppUpdateNotifier;
class AppUpdater;
class ProviderContainer;
class QLabel;
class QProgressBar;

// The body of the update offer: the version, what happens, the notes, the download's progress
// and the last failure. Keys: "update-sheet", "update-progress", "update-progress-text",
// "update-error".
class UpdateSheet final : public QWidget
{
    Q_OBJECT

public:
    UpdateSheet(const AppUpdate& update, QWidget* parent = nullptr);

    void setProgress(std::optional<double> fraction);
    void setError(std::optional<QString> error);
    [[nodiscard]] std::optional<double> progress() const { return m_progress; }

private:
    std::optional<double> m_progress;
    QProgressBar* m_bar;
    QLabel* m_progressText;
    QLabel* m_error;
};

// What the update dialogs use: the updater and the notifier that remembers a declined build.
struct UpdateServices
{
    std::shared_ptr<AppUpdater> updater;
    std::shared_ptr<AppUpdateNotifier> notifier;

    [[nodiscard]] static UpdateServices from(ProviderContainer& container);
};

// Offers the update in a side panel ("Later" / "Update"). "Update" downloads it with progress,
// checks it and starts the installer, which ends the program; a failure is shown in the panel,
// which stays open. Closing it any other way declines the build for this run.
QCoro::Task<void> showUpdateDialog(QWidget* context, UpdateServices services, AppUpdate update);
// The app settings' "Check for updates": a notice when there is nothing or the server can't be
// reached, else the offer (also for a declined build).
QCoro::Task<void> checkForUpdatesNow(QWidget* context, UpdateServices services);
