/*
 * Drives the backup panel through its buttons, with real files in the backup folder and services
 * from a seeded container. Backups and restores finish after the click returns, so a test connects
 * to backupFinished or restoreRefused, or looks for the snack bar, and waits before it checks
 * anything. A restore does not replace the database here: an accepted one stores the file's path
 * under pendingRestoreKey and closes the panel, while a refused one leaves that key unset and
 * shows a message in the panel.
 */
#include "shell/ui/BackupPanel.h"

#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "shell/BackupService.h"
#include "shell/RootProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/SnackBar.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

class BackupPanelTest : public ::testing::Test
{
protected:
    // Uses EXPECT because ASSERT needs a function that returns void; callers must check the
    // pointer themselves before they use it.
    BackupPanel* open()
    {
        openBackupDialog(&m_window, BackupServices::from(m_scope.container()));
        auto* panel = findVisible<BackupPanel>(&m_window, QStringLiteral("backupPanel"));
        EXPECT_TRUE(panel);
        return panel;
    }
    // Read from the same container as the panel's services, so files a test writes here are the
    // ones the panel lists.
    [[nodiscard]] QString folder() { return m_scope.container().read(backupsFolderProvider); }

    // Members are destroyed in reverse order, so the window and its panel go before the container
    // that supplied the services.
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

TEST_F(BackupPanelTest, BackUpNowAddsTheNewBackupAtTheTop)
{
    BackupPanel* panel = open();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("backup-empty")));
    bool finished = false;
    // Stores the reported result, not just the arrival of the signal: a failed backup leaves
    // finished false and the wait below runs out.
    QObject::connect(panel, &BackupPanel::backupFinished, [&finished](bool ok) { finished = ok; });
    clickKey(&m_window, QStringLiteral("backup-now"));
    ASSERT_TRUE(waitUntil([&finished] { return finished; }));

    ASSERT_EQ(panel->backups().size(), 1);
    // Row keys are built from the file name, which is known only once the backup exists.
    const QString name = panel->backups().first().fileName();
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("backup-") + name));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("backup-empty")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("backup-message")));
}

TEST_F(BackupPanelTest, ADamagedBackupIsRefusedWithAMessageAndAGoodOneWaitsForTheNextStart)
{
    // QFile::open does not create missing folders, so the folder has to exist before the file is
    // written.
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile damaged(QDir(folder()).filePath(QStringLiteral("brevano-20240101-000000.sqlite")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The text has 15 characters and the first zero byte completes the 16-byte SQLite header, so a
    // look at the header alone would accept this file of 515 bytes.
    damaged.write(QByteArray("SQLite format 3") + QByteArray(500, '\0'));
    damaged.close();
    // Made before the panel opens, so the good and the damaged backup are both there to be listed.
    const BackupInfo good = awaitTask(m_scope.container().read(backupServiceProvider).createBackup());
    BackupPanel* panel = open();
    ASSERT_TRUE(panel);

    bool refused = false;
    QObject::connect(panel, &BackupPanel::restoreRefused, [&refused] { refused = true; });
    clickKey(&m_window, QStringLiteral("backup-restore-brevano-20240101-000000.sqlite"));
    clickKey(&m_window, QStringLiteral("backup-restore-confirm"));
    ASSERT_TRUE(waitUntil([&refused] { return refused; }));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("backup-message")),
              QStringLiteral("The backup file is invalid or missing"));
    // Nothing may be left for the next start after a refusal.
    EXPECT_FALSE(m_scope.prefs().contains(BackupService::pendingRestoreKey));

    // Without a root view to reload, the restore waits for the next start.
    clickKey(&m_window, QStringLiteral("backup-restore-") + good.fileName());
    clickKey(&m_window, QStringLiteral("backup-restore-confirm"));
    ASSERT_TRUE(waitUntil([this] { return SnackBar::current(&m_window) != nullptr; }));
    EXPECT_EQ(SnackBar::current(&m_window)->message(),
              QStringLiteral("The restore will be applied when you restart the app"));
    // The stored value is the full path of the chosen backup, not its file name.
    EXPECT_EQ(m_scope.prefs().stringValue(BackupService::pendingRestoreKey), good.path);
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("backupPanel")));
}

TEST_F(BackupPanelTest, BadBackupFilesAndAnUnusableFolderAreShownAndLoggedAndTheDatabaseStaysAsItWas)
{
    QTemporaryDir logs;
    auto logger = std::make_shared<AppLogger>(logs.path());
    setAppLogger(logger);
    // Runs on an early return from an ASSERT too, and before logs is destroyed, so the global
    // logger never points into a deleted folder.
    const auto noLogger = qScopeGuard([] { setAppLogger(nullptr); });
    AppDatabase& db = m_scope.container().read(appDatabaseProvider);
    const auto products = [&db] {
        return awaitTask(db.queryValue(QStringLiteral("SELECT count(*) FROM products"))).toInteger();
    };
    // Counted before any restore is tried, to compare with the count at the end.
    const qint64 productsBefore = products();

    ASSERT_TRUE(QDir().mkpath(folder()));
    const struct
    {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"brevano-20240101-000000.sqlite", "SQLite format 3"},    // shorter than any database
        {"brevano-20240102-000000.sqlite", QByteArray(500, 'x')}, // no database at all
    };
    for (const auto& file : files) {
        // The file is closed by its destructor at the end of each round, so its bytes are written
        // before the panel opens.
        QFile out(QDir(folder()).filePath(QString::fromUtf8(file.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.bytes);
    }
    BackupPanel* panel = open();
    ASSERT_TRUE(panel);
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        bool refused = false;
        const QMetaObject::Connection watching =
            QObject::connect(panel, &BackupPanel::restoreRefused, [&refused] { refused = true; });
        clickKey(&m_window, QStringLiteral("backup-restore-") + QString::fromUtf8(file.name));
        clickKey(&m_window, QStringLiteral("backup-restore-confirm"));
        ASSERT_TRUE(waitUntil([&refused] { return refused; }));
        // The lambda refers to this round's refused, while the panel lives on, so the connection
        // must end before the variable does.
        QObject::disconnect(watching);
        EXPECT_EQ(visibleText(&m_window, QStringLiteral("backup-message")),
                  QStringLiteral("The backup file is invalid or missing"));
    }

    // A file where the folder should be: no backup can be made there.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Empty means no signal yet, which a plain bool could not tell from a backup that finished
    // with false.
    std::optional<bool> finished;
    QObject::connect(panel, &BackupPanel::backupFinished, [&finished](bool ok) { finished = ok; });
    clickKey(&m_window, QStringLiteral("backup-now"));
    ASSERT_TRUE(waitUntil([&finished] { return finished.has_value(); }));
    EXPECT_FALSE(*finished);
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("backup-message")),
              QStringLiteral("The backup folder could not be created: ") +
                  QDir::toNativeSeparators(folder()));

    const QString logged = awaitTask(logger->readRecentLogLines()).join(QLatin1Char('\n'));
    // One entry for each of the two bad files. The log has the Turkish text although the window
    // shows English.
    EXPECT_EQ(logged.count(QStringLiteral("Yedek dosyası geçersiz veya bulunamadı")), 2);
    EXPECT_TRUE(logged.contains(QStringLiteral("Yedek alınamadı")));
    EXPECT_FALSE(m_scope.prefs().contains(BackupService::pendingRestoreKey));
    EXPECT_EQ(products(), productsBefore);
}
