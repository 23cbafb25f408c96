/*
 * Checks how the four seed PINs are read from a JSON file in a given folder, and that everything
 * else found at that path is refused with a SeedPinsError naming the file. Most tests put some
 * content, a FIFO, a folder or nothing at SeedPins::filePath and look at the PINs or the message
 * that comes back. The last test runs the installer's shell script and feeds its file to the same
 * loader, so the writer and the reader cannot drift apart. It needs bash, and the FIFO test needs
 * POSIX calls.
 */
#include "shell/setup/SeedPins.h"

#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// The file is flushed and closed when the QFile is destroyed at the end, so the loader can read it
// straight after the call. A failed ASSERT_TRUE leaves only this helper; the calling test is
// marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The message of the refusal, or empty when the file loaded.
std::string loadError(const QString& folder)
{
    // Only SeedPinsError is turned into a message. Another kind of exception passes through and
    // fails the test, so a refusal of the wrong type cannot be taken for a proper one.
    try {
        (void)SeedPins::load(folder);
    } catch (const SeedPinsError& error) {
        // Copied into a std::string on return, because the text behind what() goes away with the
        // exception.
        return error.what();
    }
    return {};
}

QString repositoryRoot() { return sourcePath({}); }

} // namespace

TEST(SeedPinsTest, LoadsTheFourPins)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three PINs have four digits and the last has six, so both lengths must load. The refused
    // cases further down add the outer limits of three and seven digits.
    writeFile(SeedPins::filePath(dir.path()),
              R"({"manager": "5860", "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "462911"})");
    const SeedPins pins = SeedPins::load(dir.path());
    EXPECT_EQ(pins.manager(), QStringLiteral("5860"));
    EXPECT_EQ(pins.cashier(), QStringLiteral("9517"));
    EXPECT_EQ(pins.firstWaiter(), QStringLiteral("7485"));
    EXPECT_EQ(pins.secondWaiter(), QStringLiteral("462911"));
    // Fixes the file's name, which other tests write out by hand instead of calling filePath.
    EXPECT_EQ(SeedPins::filePath(dir.path()), dir.filePath(QStringLiteral("seed-pins.json")));
}

TEST(SeedPinsTest, MissingFileIsAnErrorThatNamesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string message = loadError(dir.path());
    EXPECT_NE(message.find(SeedPins::filePath(dir.path()).toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find("missing"), std::string::npos) << message;
}

TEST(SeedPinsTest, MalformedFilesAreRefusedWithoutShowingAPin)
{
    struct Case
    {
        const char* what;
        QByteArray content;
    };
    const Case cases[] = {
        {"not JSON", "manager=5860"},
        {"an array", R"(["5860", "9517", "7485", "4629"])"},
        {"a PIN missing", R"({"manager": "5860", "cashier": "9517", "firstWaiter": "7485"})"},
        {"a number, not a text",
         R"({"manager": 5860, "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "4629"})"},
        {"three digits",
         R"({"manager": "586", "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "4629"})"},
        {"seven digits",
         R"({"manager": "5860123", "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "4629"})"},
        {"a letter",
         R"({"manager": "58a0", "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "4629"})"},
        {"blanks",
         R"({"manager": " 5860", "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "4629"})"},
        {"two equal",
         R"({"manager": "5860", "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "9517"})"},
        {"a line break after the digits", "{\"manager\": \"5860\\n\", \"cashier\": \"9517\", "
                                          "\"firstWaiter\": \"7485\", \"secondWaiter\": \"4629\"}"},
        {"a role given twice",
         R"({"manager": "5860", "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "4629", "manager": "1111"})"},
        {"a role given twice, once escaped",
         R"({"manager": "5860", "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "4629", "m\u0061nager": "1111"})"},
        {"larger than a seed file", QByteArray(8192, ' ') + R"({"manager": "5860"})"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeFile(SeedPins::filePath(dir.path()), c.content);
        const std::string message = loadError(dir.path());
        // An empty message would mean that the file had loaded.
        ASSERT_FALSE(message.empty());
        EXPECT_NE(message.find(SeedPins::filePath(dir.path()).toStdString()), std::string::npos) << message;
        // The message has to name the file without quoting what is in it. These two PINs are
        // looked for because most of the cases contain them, also where another entry is the
        // faulty one.
        EXPECT_EQ(message.find("9517"), std::string::npos) << message;
        EXPECT_EQ(message.find("7485"), std::string::npos) << message;
    }
}

TEST(SeedPinsTest, OnlyARegularFileIsReadSoAFifoOrAFolderCannotHoldTheStart)
{
    struct Case
    {
        const char* what;
        // Creates the object at the encoded path and returns 0 on success, as mkfifo and mkdir do.
        std::function<int(const QByteArray&)> make;
    };
    // Opening a FIFO for reading normally blocks until some process opens it for writing. The
    // loader therefore has to find out the file's type without such an open, or this case would
    // hang instead of failing.
    const Case cases[] = {
        {"a FIFO without a writer", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600); }},
        {"a folder", [](const QByteArray& path) { return ::mkdir(path.constData(), 0700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_EQ(c.make(QFile::encodeName(SeedPins::filePath(dir.path()))), 0);
        const std::string message = loadError(dir.path()); // returns at once: no writer is awaited
        EXPECT_NE(message.find(SeedPins::filePath(dir.path()).toStdString() + " is not a regular file"),
                  std::string::npos)
            << message;
    }
}

TEST(SeedPinsTest, InstallerStepWritesAnOwnerOnlyFileOnceAndTheLoaderAcceptsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two levels that do not exist yet, so the script has to create the folders itself.
    const QString folder = dir.filePath(QStringLiteral("Brevano/Brevano"));
    const QString script = QDir(repositoryRoot()).filePath(QStringLiteral("scripts/seed-pins.sh"));
    ASSERT_TRUE(QFileInfo::exists(script)) << script.toStdString();

    QProcess first;
    first.start(QStringLiteral("bash"), {script, folder});
    // False on a timeout as well as when bash could not be started, so the exit code is read only
    // from a finished run.
    ASSERT_TRUE(first.waitForFinished(30000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    const QString printed = QString::fromUtf8(first.readAllStandardOutput());

    const SeedPins pins = SeedPins::load(folder);
    const QStringList all{pins.manager(), pins.cashier(), pins.firstWaiter(), pins.secondWaiter()};
    for (const QString& pin : all) {
        // The script makes PINs of exactly four digits, although the loader would also take six.
        // Each must appear in the output, as that is where the person installing gets to see it.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(pin).hasMatch());
        EXPECT_TRUE(printed.contains(pin));
    }
    // A set drops repeats, so a size of 4 means that all four PINs differ.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 4);
    // Removes the owner's read and write bits and expects nothing to remain. Mode 0600 leaves an
    // empty set, while 0640 would leave the group's read bit. Qt reports the owner and the current
    // user separately, so both pairs are masked.
    EXPECT_EQ(QFileInfo(SeedPins::filePath(folder)).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());

    // A second run changes nothing and shows nothing.
    QProcess second;
    // Same folder again: the existing file must survive, since new PINs would no longer match
    // staff already seeded with the old ones.
    second.start(QStringLiteral("bash"), {script, folder});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    const SeedPins again = SeedPins::load(folder);
    EXPECT_EQ(again.manager(), pins.manager());
    EXPECT_EQ(again.secondWaiter(), pins.secondWaiter());
}
