// A full disk under the database, on a real file system that the test fills: a tmpfs of its own
// that the ctest "DiskFullTest" mounts (tests/support/run-on-small-disk.sh).
#include "data/AppDatabase.h"
#include "support/AwaitTask.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class DiskFullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qEnvironmentVariableIsSet("BREVANO_SMALL_DISK")) << "run through ctest -R DiskFullTest";
        m_folder = QDir(qEnvironmentVariable("BREVANO_SMALL_DISK")).filePath(QStringLiteral("case"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    void TearDown() override
    {
        // Without the small disk SetUp stops before naming a folder, and QDir("") is the working
        // directory: removing it would wipe wherever the test was started from.
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
    }

    // Fills the disk, then frees `keepFree` bytes of it.
    void fillLeaving(qint64 keepFree)
    {
        QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - keepFree)));
    }

    static void expectDiskFull(const DbError& error, const QString& file)
    {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("The disk is full: the database file %1 can't be written").arg(file)))
            << error.what();
    }

    QString m_folder;
};

} // namespace

TEST_F(DiskFullTest, ANewDatabaseOnAFullDiskSaysTheDiskIsFull)
{
    // Room for the file itself, not for the shared memory beside it: SQLite says "disk I/O error".
    fillLeaving(16 * 1024);
    AppDatabase db(m_folder);
    try {
        awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM users")));
        ADD_FAILURE() << "the open must fail on a full disk";
    } catch (const DbError& error) {
        expectDiskFull(error, db.filePath());
    }
}

TEST_F(DiskFullTest, AWriteThatRunsOutOfSpaceSaysTheDiskIsFull)
{
    fillLeaving(256 * 1024);
    AppDatabase db(m_folder);
    const QString note(2000, QLatin1Char('n'));
    try {
        for (int i = 0; i < 10000; ++i) {
            awaitTask(db.execute(
                QStringLiteral("INSERT INTO settings (id, branch_id, created_at, updated_at, hlc, "
                               "origin_device_id, \"key\", value) VALUES (?, 'b', 0, 0, 'h', 'd', ?, ?)"),
                {QString::number(i), QString::number(i), note}));
        }
        ADD_FAILURE() << "the disk never filled";
    } catch (const DbError& error) {
        expectDiskFull(error, db.filePath());
    }
}
