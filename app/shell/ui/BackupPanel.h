#pragma once

#include "shell/BackupInfo.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class BackupService;
class BusyIndicator;
class ProviderContainer;
class QLabel;
class QPushButton;
class QVBoxLayout;

// What the backup panel uses: the backups, and the root's reload after a restore.
struct BackupServices
{
    BackupService& backups;
    std::function<QCoro::Task<bool>()> reloadApp;

    [[nodiscard]] static BackupServices from(ProviderContainer& container);
};

// The body of the "Backup" side panel: "Back up now", the device's backups newest first, each
// with "Restore". A restore is confirmed, its file checked (a damaged or missing one is refused
// with a message) and recorded; then the panel closes and the application reloads onto the
// restored database, or, without a root view to reload, says it happens at the next start.
// Keys: "backup-now", "backup-message", "backup-empty", "backup-<file name>",
// "backup-restore-<file name>", "backup-restore-confirm".
class BackupPanel final : public QWidget
{
    Q_OBJECT

public:
    BackupPanel(BackupServices services, QWidget* parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const QList<BackupInfo>& backups() const { return m_backups; }

    // "12 B", "3.4 KB", "1.2 MB".
    [[nodiscard]] static QString sizeText(qint64 bytes);

signals:
    void listLoaded();
    void backupFinished(bool ok);
    void restoreRefused();

private:
    void reload();
    void setBusy(bool busy);
    void setMessage(const std::optional<QString>& message);
    [[nodiscard]] QWidget* row(const BackupInfo& backup);
    [[nodiscard]] QString timeText(const QDateTime& time) const;
    QCoro::Task<void> backUpNow();
    QCoro::Task<void> restore(BackupInfo backup);

    BackupServices m_services;
    QList<BackupInfo> m_backups;
    bool m_busy = false;
    QPushButton* m_backUpNow;
    BusyIndicator* m_spinner;
    QLabel* m_message;
    QVBoxLayout* m_list;
    QList<QPushButton*> m_restoreButtons;
};

// Opens the panel in a side panel titled "Backup"; the caller has asked for approval.
void openBackupDialog(QWidget* context, BackupServices services);
