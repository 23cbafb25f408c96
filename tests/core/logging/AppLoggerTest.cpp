/*
 * Checks a logger that queues entries, writes them to one file per day, prunes old days and keeps
 * its folder within a size limit. The fixture supplies a temporary folder and a clock that the
 * tests set by hand, so dates and file names are fixed. Since log() only queues, a test has to
 * wait with whenWritten() or waitUntilWritten() before it reads a file; readRecentLogLines() takes
 * in queued entries by itself.
 */
#include "core/logging/AppLogger.h"

#include "support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Gives empty text when the file cannot be opened, so a log that was never written fails the
// comparison instead of stopping the test.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Writes lines numbered from 0, "prefix 0" to "prefix count-1", and replaces any earlier content.
void writeLines(const QString& path, int count, const QString& prefix)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < count; ++i)
        file.write(QStringLiteral("%1 %2\n").arg(prefix).arg(i).toUtf8());
}

class AppLoggerTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QDateTime m_now = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 7, 512));
    // The folder is not created here; tests that need files in it beforehand make it themselves.
    QString logsFolder() const { return m_dir.filePath(QStringLiteral("logs")); }
    AppLogger::Clock clock()
    {
        // Reads m_now on each call, so assigning m_now moves the time for a logger that already
        // exists. The fixture must outlive that logger.
        return [this] { return m_now; };
    }
};

} // namespace

TEST_F(AppLoggerTest, FormatsEntriesWithPaddedLevelErrorAndTrimmedStackTrace)
{
    const QDateTime time(QDate(2024, 5, 1), QTime(14, 3, 7, 512));
    struct Case
    {
        LogLevel level;
        QString message;
        std::optional<QString> error;
        std::optional<QString> stack;
        QString expected;
    };
    // The level is padded to the seven letters of WARNING, plus one space. An error follows after
    // a bar. The stack trace loses the blanks and line breaks at its two ends, but keeps the break
    // between its frames.
    const Case cases[] = {
        {LogLevel::info,
         QStringLiteral("Brevano 1.0.0 başlatıldı (linux)"),
         {},
         {},
         QStringLiteral("2024-05-01T14:03:07.512 INFO    Brevano 1.0.0 başlatıldı (linux)\n")},
        {LogLevel::warning,
         QStringLiteral("Senkron başarısız"),
         QStringLiteral("TIMEOUT"),
         {},
         QStringLiteral("2024-05-01T14:03:07.512 WARNING Senkron başarısız | TIMEOUT\n")},
        {LogLevel::error, QStringLiteral("Yakalanmamış hata"), QStringLiteral("boom"),
         QStringLiteral("\n  #0 a()\n#1 b()  \n"),
         QStringLiteral("2024-05-01T14:03:07.512 ERROR   Yakalanmamış hata | boom\n#0 a()\n#1 b()\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(AppLogger::formatEntry(time, c.level, c.message, c.error, c.stack), c.expected);
    }
}

TEST_F(AppLoggerTest, WritesEachEntryToTheFileOfItsOwnDate)
{
    AppLogger logger(logsFolder(), clock());
    m_now = QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59, 999));
    logger.log(LogLevel::info, QStringLiteral("gece yarısından önce"));
    // The first entry may still be queued when the clock moves, so an entry must carry the time of
    // its log() call and not that of the write.
    m_now = QDateTime(QDate(2024, 5, 2), QTime(0, 0, 0, 1));
    logger.log(LogLevel::info, QStringLiteral("gece yarısından sonra"));
    awaitTask(logger.whenWritten());

    const QString first = readFile(QDir(logsFolder()).filePath(QStringLiteral("brevano-20240501.log")));
    const QString second = readFile(QDir(logsFolder()).filePath(QStringLiteral("brevano-20240502.log")));
    EXPECT_EQ(first, QStringLiteral("2024-05-01T23:59:59.999 INFO    gece yarısından önce\n"));
    EXPECT_EQ(second, QStringLiteral("2024-05-02T00:00:00.001 INFO    gece yarısından sonra\n"));
}

TEST_F(AppLoggerTest, KeepsEveryThreadsEntriesWholeAndInCallOrder)
{
    AppLogger logger(logsFolder(), clock());
    constexpr int threadCount = 8;
    constexpr int perThread = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value, because the loop variable changes while the threads run; the
        // logger is shared by reference.
        threads.emplace_back([&logger, t] {
            for (int n = 0; n < perThread; ++n)
                logger.log(LogLevel::info,
                           QStringLiteral("t%1 n%2 %3").arg(t).arg(n).arg(QString(40, QLatin1Char('x'))));
        });
    }
    // Joined before the wait, so that every entry is queued by the time the wait begins.
    for (std::thread& thread : threads)
        thread.join();
    awaitTask(logger.whenWritten());

    const QStringList lines =
        readFile(logger.filePathFor(m_now)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), threadCount * perThread);
    // The number expected next from each thread. Threads may interleave freely, but the entries of
    // one thread must count up without gaps.
    std::vector<int> next(threadCount, 0);
    // Anchored at both ends with exactly 40 x, so a line that was torn or mixed with another does
    // not match.
    const QRegularExpression pattern(
        QStringLiteral("^2024-05-01T14:03:07\\.512 INFO    t(\\d+) n(\\d+) x{40}$"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = pattern.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int t = match.captured(1).toInt();
        EXPECT_EQ(match.captured(2).toInt(), next[t]) << "thread " << t;
        // Continues from the number found, so one lost entry is reported once and not again for
        // each later line.
        next[t] = match.captured(2).toInt() + 1;
    }
}

// The blocking wait is the last words of a dying process: it must not return before the entries
// queued ahead of the last one are written, nor write the last one out of turn.
TEST_F(AppLoggerTest, ABlockingWaitReturnsWithEveryEntryWrittenInCallOrder)
{
    AppLogger logger(logsFolder(), clock());
    constexpr int count = 2000;
    for (int n = 0; n < count; ++n)
        logger.log(LogLevel::info, QStringLiteral("n%1").arg(n));
    // Blocks this thread, unlike whenWritten(), which gives back something to await.
    logger.waitUntilWritten();

    const QStringList lines =
        readFile(logger.filePathFor(m_now)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), count);
    for (int n = 0; n < count; ++n)
        ASSERT_TRUE(lines[n].endsWith(QStringLiteral(" n%1").arg(n))) << lines[n].toStdString();
}

TEST_F(AppLoggerTest, PrunesTheFilesOfSevenDaysAgoAndOlderOnly)
{
    QDir().mkpath(logsFolder());
    const QDir logs(logsFolder());
    // Today is 1 May 2024 by the fixture's clock, so 24 April is exactly seven days back and goes,
    // while 25 April is six days back and stays.
    const QStringList names = {
        QStringLiteral("brevano-20240420.log"), // D-11
        QStringLiteral("brevano-20240424.log"), // D-7
        QStringLiteral("brevano-20240425.log"), // D-6
        QStringLiteral("brevano-20240501.log"), // D
        QStringLiteral("other-20240101.log"),   // not ours
        QStringLiteral("brevano-20240101.txt"), // not ours
    };
    for (const QString& name : names)
        writeLines(logs.filePath(name), 1, name);
    // Its name matches an old log, so only the check that it is a folder can save it.
    logs.mkdir(QStringLiteral("brevano-20240101.log")); // a folder, never touched

    AppLogger logger(logsFolder(), clock());
    logger.pruneOldLogs().waitForFinished();

    // Folders are listed too, since the one made above must show up among the survivors.
    const QStringList kept = logs.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(kept,
              QStringList({QStringLiteral("brevano-20240101.log"), QStringLiteral("brevano-20240101.txt"),
                           QStringLiteral("brevano-20240425.log"), QStringLiteral("brevano-20240501.log"),
                           QStringLiteral("other-20240101.log")}));
}

TEST_F(AppLoggerTest, PruningWithoutALogsFolderDoesNothing)
{
    AppLogger logger(logsFolder(), clock());
    logger.pruneOldLogs().waitForFinished();
    // Neither building the logger nor pruning may create the folder as a side effect.
    EXPECT_FALSE(QDir(logsFolder()).exists());
    // With no folder there is nothing to read, which gives an empty list and no error.
    EXPECT_TRUE(awaitTask(logger.readRecentLogLines()).isEmpty());
}

TEST_F(AppLoggerTest, ReadsTheLastThreeHundredLinesOldestFirstIncludingQueuedEntries)
{
    QDir().mkpath(logsFolder());
    const QDir logs(logsFolder());
    // Never reached: the two newer files already supply the 300 lines, so none of these may
    // appear.
    writeLines(logs.filePath(QStringLiteral("brevano-20240429.log")), 50, QStringLiteral("oldest"));
    writeLines(logs.filePath(QStringLiteral("brevano-20240430.log")), 500, QStringLiteral("older"));
    // With the entry logged below, the newest day has 120 lines. The remaining 180 come from the
    // end of the 500 older ones, starting at 500 - 180 = 320.
    writeLines(logs.filePath(QStringLiteral("brevano-20240501.log")), 119, QStringLiteral("newer"));

    AppLogger logger(logsFolder(), clock());
    logger.log(LogLevel::error, QStringLiteral("son"), QStringLiteral("hata"));
    // Asked for without waiting first, so the read itself must let the queued entry reach the
    // file.
    const QStringList lines = awaitTask(logger.readRecentLogLines());

    ASSERT_EQ(lines.size(), 300);
    EXPECT_EQ(lines.first(), QStringLiteral("older 320"));
    // Indexes 179 and 180 are the seam between the two days: the last older line is followed
    // directly by the first newer one.
    EXPECT_EQ(lines.at(179), QStringLiteral("older 499"));
    EXPECT_EQ(lines.at(180), QStringLiteral("newer 0"));
    EXPECT_EQ(lines.last(), QStringLiteral("2024-05-01T14:03:07.512 ERROR   son | hata"));
}

TEST_F(AppLoggerTest, KeepsTheFolderWithinItsSizeWhateverIsLogged)
{
    QDir().mkpath(logsFolder());
    const QDir logs(logsFolder());
    // Three earlier days of 4096 bytes fill the folder limit of 3 * 4096 exactly, so today's file
    // fits only if a day is removed.
    for (const char* day : {"20240428", "20240429", "20240430"}) {
        QFile earlier(logs.filePath(QStringLiteral("brevano-%1.log").arg(QLatin1String(day))));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(4096, 'x'));
    }
    // The first limit holds for the file of one day, the second for the folder as a whole.
    AppLogger logger(logsFolder(), clock(), LogFolderLimits{4096, 3 * 4096});
    // An entry takes at least 83 bytes, so 2000 of them come to more than 160000 and go far past
    // the day's limit. The changing number keeps neighbouring entries different.
    for (int i = 0; i < 2000; ++i)
        logger.log(LogLevel::warning, QStringLiteral("Eşleştirme denemesi reddedildi"),
                   QStringLiteral("adres 127.1.0.%1").arg(i % 250));
    logger.waitUntilWritten();

    const QString today = readFile(logger.filePathFor(m_now));
    // Measured in UTF-8 bytes, as the text has letters that take two. The extra 256 leave room for
    // the marker line, which is written past the limit.
    EXPECT_LE(today.toUtf8().size(), 4096 + 256);
    // More than 1900 entries find the day full, yet the marker must not be repeated for them.
    EXPECT_EQ(today.count(QStringLiteral("boyut sınırına ulaştı")), 1);
    // The text ends with a line break, so the last section is empty and the one before it, -2, is
    // the last line.
    EXPECT_TRUE(today.section(QLatin1Char('\n'), -2, -2).contains(QStringLiteral("boyut sınırına ulaştı")))
        << "the marker is the day's last line";
    // The oldest day went to make room for today's.
    EXPECT_EQ(logs.entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("brevano-20240429.log"), QStringLiteral("brevano-20240430.log"),
                           QStringLiteral("brevano-20240501.log")}));

    // The next day writes again, in a file of its own, and the folder makes room once more.
    m_now = m_now.addDays(1);
    // The limit counts per day, so yesterday's full file must not keep this entry out.
    logger.log(LogLevel::info, QStringLiteral("Yeni gün"));
    logger.waitUntilWritten();
    EXPECT_FALSE(logs.exists(QStringLiteral("brevano-20240429.log")));
    EXPECT_TRUE(readFile(logger.filePathFor(m_now)).endsWith(QStringLiteral("INFO    Yeni gün\n")));
    qint64 total = 0;
    for (const QFileInfo& file : logs.entryInfoList(QDir::Files))
        total += file.size();
    // The sum over all remaining files must hold the folder limit, with the same allowance for a
    // marker line.
    EXPECT_LE(total, 3 * 4096 + 256);
}
