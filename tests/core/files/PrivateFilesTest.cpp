/*
 * Checks helpers that keep files and folders to their owner and read files with care. The tests
 * set POSIX modes and the umask directly, call a helper and compare the resulting mode bits, or
 * feed the reader paths that it must refuse. The umask belongs to the whole process, so the tests
 * that change it put the former value back.
 */
#include "core/files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Returns the permission bits without following a link. The failure value 0xFFFF lies above the
// mask 07777, so it can never equal a real mode and a missing path fails the comparison.
unsigned modeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0xFFFFu;
}

// The file is closed when this returns. A newly created one gets its mode from the current umask.
// A failed ASSERT leaves only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PrivateFilesTest, AFolderMadeUnderAnOpenUmaskIsOwnerOnlyAndAnOpenOneIsRepaired)
{
    QTemporaryDir dir;
    // Under this umask a plainly made folder would get 0755, so 0700 below has to come from the
    // helper.
    const mode_t previous = ::umask(022);
    const QString made = dir.filePath(QStringLiteral("a/b"));
    PrivateFiles::makePrivateFolder(made);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("a"))).constData(), 0755), 0);
    const QString open = dir.filePath(QStringLiteral("a/open"));
    ASSERT_TRUE(QDir().mkdir(open));
    // Needs chmod because mkdir is subject to the umask, which would strip the write bit of the
    // group.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0775), 0);
    PrivateFiles::makePrivateFolder(open);
    ::umask(previous);
    EXPECT_EQ(modeOf(made), 0700u);
    EXPECT_EQ(modeOf(open), 0700u);

    writeFile(dir.filePath(QStringLiteral("plain")), "x");
    // A path already taken by a regular file is an error, not something to replace.
    EXPECT_THROW(PrivateFiles::makePrivateFolder(dir.filePath(QStringLiteral("plain"))), std::runtime_error);
}

TEST(PrivateFilesTest, RestrictingTakesGroupAndOthersAwayAndSaysWhetherTheyHadAny)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tokens.json"));
    writeFile(file, "{}");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
    EXPECT_TRUE(PrivateFiles::isOpenToOthers(file));
    // True says that the group or others had access before the call; the second call below finds
    // nothing to take and returns false.
    EXPECT_TRUE(PrivateFiles::restrictToOwner(file));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_FALSE(PrivateFiles::isOpenToOthers(file));
    EXPECT_FALSE(PrivateFiles::restrictToOwner(file));
    EXPECT_FALSE(PrivateFiles::restrictToOwner(dir.filePath(QStringLiteral("missing"))));

    // A link is left alone, and so is what it points to.
    const QString outside = dir.filePath(QStringLiteral("outside"));
    writeFile(outside, "x");
    ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0644), 0);
    // The first argument is the target and the second the name of the link.
    ASSERT_TRUE(QFile::link(outside, dir.filePath(QStringLiteral("link"))));
    EXPECT_FALSE(PrivateFiles::restrictToOwner(dir.filePath(QStringLiteral("link"))));
    // A plain chmod on the link would follow it and change this mode.
    EXPECT_EQ(modeOf(outside), 0644u);

    const mode_t previous = ::umask(022);
    PrivateFiles::restrictNewFiles();
    // Written with a plain QFile, so 0600 can only come from the umask that restrictNewFiles()
    // set.
    writeFile(dir.filePath(QStringLiteral("new")), "x");
    ::umask(previous);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("new"))), 0600u);
}

TEST(PrivateFilesTest, ReadsOnlyARegularFileOfBoundedSizeWithoutBlocking)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    writeFile(file, "12345");
    // The limit is inclusive: five bytes pass with a limit of 5 and are refused with 4 in the
    // table below.
    EXPECT_EQ(PrivateFiles::readRegularFile(file, 5), QByteArray("12345"));
    // A missing file is an ordinary answer, nullopt, while the refusals below throw.
    EXPECT_EQ(PrivateFiles::readRegularFile(dir.filePath(QStringLiteral("missing")), 5), std::nullopt);

    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO to read normally blocks until a writer appears, so a careless reader would
    // hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        const char* what;
        QString path;
        qint64 max;
        const char* reason;
    } refused[] = {
        {"one byte too large", file, 4, "is larger than 4 bytes"},
        {"a FIFO without a writer", fifo, 100, "is not a regular file"},
        {"a folder", dir.path(), 100, "is not a regular file"},
        {"a device", QStringLiteral("/dev/zero"), 100, "is not a regular file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        try {
            (void)PrivateFiles::readRegularFile(c.path, c.max);
            ADD_FAILURE() << "read";
        } catch (const PrivateFiles::ReadError& error) {
            // The message must name the path directly before the reason, so a log line tells which
            // file was refused.
            EXPECT_NE(std::string(error.what()).find(c.path.toStdString() + " " + c.reason),
                      std::string::npos)
                << error.what();
        }
    }
}
