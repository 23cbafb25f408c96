// Checkpoints off the writer's commits: the log stays short under many writes and nothing is
// lost, a reader holding a snapshot neither blocks the writer nor leaves the log long once it
// lets go, and the database closes into one whole file as before.
#include "data/WalCheckpointer.h"

#include "data/AppDatabase.h"
#include "support/AwaitTask.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr auto idleDeadline = 30s;
constexpr int bodyLength = 1000;

QString body(qint64 id) { return QString(bodyLength, QChar(u'a' + int(id % 26))); }

// A file in write-ahead-log mode with one table of rows of about a quarter page each.
Connection openLoggedFile(const QString& path)
{
    Connection connection(path);
    connection.executeScript(
        QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                       "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, body TEXT)"));
    return connection;
}

void insertRow(Connection& connection, qint64 id)
{
    connection.execute(QStringLiteral("INSERT INTO t (id, body) VALUES (?, ?)"), {id, body(id)});
}

qint64 walBytes(const QString& databasePath)
{
    return QFileInfo(databasePath + QStringLiteral("-wal")).size();
}

qint64 framesBytes(int pages) { return 32 + qint64(pages) * (4096 + 24); }

// The rows of `path`, each checked against what was written; -1 when one differs.
qint64 wholeRows(const QString& path)
{
    Connection reopened(path);
    if (reopened.queryValue(QStringLiteral("PRAGMA integrity_check")).toText() != QStringLiteral("ok"))
        return -1;
    qint64 rows = 0;
    for (const ResultRow& row : reopened.query(QStringLiteral("SELECT id, body FROM t ORDER BY id"))) {
        if (row.at(0).toInteger() != rows + 1 || row.at(1).toText() != body(rows + 1))
            return -1;
        ++rows;
    }
    return rows;
}

} // namespace

TEST(WalCheckpointerTest, ManyCommitsKeepTheLogShortAndEveryRowSurvives)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.sqlite"));
    const WalCheckpointLimits limits{.wakePages = 50, .truncatePages = 400, .truncateWait = 20ms};
    constexpr int rows = 3000;
    constexpr int commitsBetweenWaits = 25;
    qint64 longestLog = 0;
    {
        Connection writer = openLoggedFile(path);
        ASSERT_TRUE(writer.checkpointInBackground(limits));
        WalCheckpointer& checkpointer = *writer.walCheckpointer();
        for (qint64 id = 1; id <= rows; ++id) {
            insertRow(writer, id);
            if (id % commitsBetweenWaits == 0) {
                ASSERT_TRUE(checkpointer.waitUntilIdle(idleDeadline));
                longestLog = std::max(longestLog, walBytes(path));
            }
        }
        ASSERT_TRUE(checkpointer.waitUntilIdle(idleDeadline));
        EXPECT_GT(checkpointer.counts().checkpoints, 0);
        EXPECT_EQ(checkpointer.counts().lastError, 0);

        // A crash now: the files as they are, the latest rows perhaps only in the log.
        QTemporaryDir crashed;
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFile::exists(path + suffix)) {
                ASSERT_TRUE(
                    QFile::copy(path + suffix, crashed.filePath(QStringLiteral("c.sqlite")) + suffix));
            }
        }
        EXPECT_EQ(wholeRows(crashed.filePath(QStringLiteral("c.sqlite"))), rows);
    }
    // About 4 pages for every 3 rows: left alone the log would hold all of them, some 18 MB.
    EXPECT_LE(longestLog, framesBytes(limits.wakePages + 4 * commitsBetweenWaits));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << "the last connection removes the log";
    EXPECT_EQ(wholeRows(path), rows);
}

TEST(WalCheckpointerTest, ATailShorterThanAStepIsCopiedOnceTheWriterPausesSoTheLogRestarts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pause.sqlite"));
    const WalCheckpointLimits limits{.wakePages = 50, .truncatePages = 100000, .truncateWait = 20ms};
    Connection writer = openLoggedFile(path);
    ASSERT_TRUE(writer.checkpointInBackground(limits));
    WalCheckpointer& checkpointer = *writer.walCheckpointer();
    qint64 id = 0;
    while (walBytes(path) < framesBytes(limits.wakePages + 10))
        insertRow(writer, ++id);
    ASSERT_TRUE(checkpointer.waitUntilIdle(idleDeadline));
    // Copied whole while nobody wrote: the next commit starts the log from its beginning again.
    const qint64 before = walBytes(path);
    for (int more = 0; more < 10; ++more)
        insertRow(writer, ++id);
    EXPECT_EQ(walBytes(path), before) << "the log restarted instead of growing";
    EXPECT_EQ(wholeRows(path), id);
}

TEST(WalCheckpointerTest, AReaderHoldingASnapshotNeitherBlocksTheWriterNorKeepsTheLogLong)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reader.sqlite"));
    const WalCheckpointLimits limits{.wakePages = 20, .truncatePages = 100, .truncateWait = 20ms};
    Connection writer = openLoggedFile(path);
    insertRow(writer, 1);
    ASSERT_TRUE(writer.checkpointInBackground(limits));
    WalCheckpointer& checkpointer = *writer.walCheckpointer();
    // Any wait for a lock would fail the writer's statement at once.
    writer.execute(QStringLiteral("PRAGMA busy_timeout = 0"));

    Connection reader(path);
    reader.execute(QStringLiteral("BEGIN"));
    ASSERT_EQ(reader.queryValue(QStringLiteral("SELECT count(*) FROM t")).toInteger(), 1);
    constexpr int rows = 600;
    for (qint64 id = 2; id <= rows; ++id) {
        ASSERT_NO_THROW(insertRow(writer, id)) << "row " << id;
        if (id % 10 == 0) {
            ASSERT_TRUE(checkpointer.waitUntilIdle(idleDeadline));
        }
    }
    EXPECT_GT(walBytes(path), framesBytes(limits.truncatePages)) << "the reader kept the log from restarting";
    EXPECT_EQ(reader.queryValue(QStringLiteral("SELECT count(*) FROM t")).toInteger(), 1);
    EXPECT_EQ(checkpointer.counts().truncations + checkpointer.counts().truncationsBusy, 0)
        << "no attempt that would hold the writer while the reader stays";
    reader.execute(QStringLiteral("COMMIT"));

    insertRow(writer, rows + 1);
    ASSERT_TRUE(checkpointer.waitUntilIdle(idleDeadline));
    EXPECT_EQ(checkpointer.counts().truncations, 1);
    EXPECT_LE(walBytes(path), framesBytes(limits.wakePages));
    EXPECT_EQ(checkpointer.counts().lastError, 0);
    EXPECT_EQ(reader.queryValue(QStringLiteral("SELECT count(*) FROM t")).toInteger(), rows + 1);
}

TEST(WalCheckpointerTest, TheAppDatabaseCheckpointsInBackgroundAndClosesIntoOneWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
    {
        AppDatabase db(path);
        EXPECT_TRUE(awaitTask(db.run([](Connection& c) { return c.walCheckpointer() != nullptr; })));
        awaitTask(db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT)")));
        for (qint64 id = 1; id <= 20; ++id)
            awaitTask(db.execute(QStringLiteral("INSERT INTO t (id, body) VALUES (?, ?)"), {id, body(id)}));
        ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
        awaitTask(db.close());
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    // The file alone holds every commit.
    QTemporaryDir copy;
    ASSERT_TRUE(QFile::copy(path, copy.filePath(QStringLiteral("alone.sqlite"))));
    EXPECT_EQ(wholeRows(copy.filePath(QStringLiteral("alone.sqlite"))), 20);
}
