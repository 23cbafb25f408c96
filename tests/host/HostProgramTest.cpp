/*
 * Runs the built host program as a child process and judges it from outside, by its exit code, its
 * standard error and a JSON report written by the probe application. HostInstall lays out a
 * temporary folder with the program and a chosen data/app.so; runCommand() starts a command in a
 * controlled environment and gathers the results in a Run. The last test works without
 * HostInstall: it starts the program from its build path with a private home folder, and asks it
 * to stop.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

namespace {

// A copy of the program in a fresh folder, with `library` (if any) as its data/app.so.
class HostInstall
{
public:
    // The data folder is made even without a library, so the missing-library case lacks the file
    // alone. It must exist before the copy, because QFile::copy() creates no folders.
    explicit HostInstall(const QString& library)
    {
        QDir root(m_dir.path());
        QFile::copy(QStringLiteral(BREVANO_PROGRAM_PATH), root.filePath("brevano"));
        // The rights are set outright, so the copy can be started whatever rights came with the
        // source.
        QFile(root.filePath("brevano"))
            .setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        root.mkdir("data");
        if (!library.isEmpty())
            QFile::copy(library, root.filePath("data/app.so"));
    }

    struct Run
    {
        // A run that timed out or could not be started returns these defaults, which match neither
        // a normal exit nor the exit codes 0 and 1 that the tests expect.
        int exitCode = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        QString standardError;
        QJsonObject report;
    };

    QString program() const { return QDir(m_dir.path()).filePath("brevano"); }

    // Environment variables set (a value) or removed (none) over the test's own.
    using Environment = QList<QPair<QString, std::optional<QString>>>;

    Run run(const QStringList& arguments, const Environment& changes = {})
    {
        return runCommand(program(), arguments, changes);
    }

    // Starts the command, waits for its end and reads what it left behind. The command need not be
    // the program itself, so a shell can stand in front of it.
    Run runCommand(const QString& command, const QStringList& arguments, const Environment& changes = {})
    {
        // A report from an earlier run in the same folder would be taken for this one's. With it
        // gone, an empty report means that this run wrote none.
        QFile::remove(reportPath());
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("BREVANO_PROBE_OUT", reportPath());
        environment.insert("XDG_RUNTIME_DIR", m_dir.path());
        // Applied after the defaults above, so a case can replace or remove them, as the display
        // cases do with QT_QPA_PLATFORM.
        for (const auto& [name, value] : changes) {
            if (value)
                environment.insert(name, *value);
            else
                environment.remove(name);
        }
        process.setProcessEnvironment(environment);
        process.start(command, arguments);
        Run result;
        // False after 30 seconds, and also when the command could not be started.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitCode();
        result.status = process.exitStatus();
        result.standardError = QString::fromUtf8(process.readAllStandardError());
        // A file that is absent or holds no JSON object leaves the report empty; lookups in it
        // then give false, 0 or empty text.
        QFile report(reportPath());
        if (report.open(QIODevice::ReadOnly))
            result.report = QJsonDocument::fromJson(report.readAll()).object();
        return result;
    }

private:
    QString reportPath() const { return QDir(m_dir.path()).filePath("report.json"); }
    // Removed with the object, together with the program copy and the report, so the install must
    // live as long as its runs.
    QTemporaryDir m_dir;
};

// A value that is not an array gives an empty list. An item that is not a string becomes empty
// text and keeps its place.
QStringList texts(const QJsonValue& value)
{
    QStringList list;
    for (const auto& item : value.toArray())
        list << item.toString();
    return list;
}

} // namespace

TEST(HostProgram, ShowsTheWindowWithTheApplicationAndExitsZeroWhenClosed)
{
    HostInstall install(QStringLiteral(PROBE_APP_PATH));
    const auto run = install.run({});
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    // A missing key would read as false too; the next check, which needs true, proves that the
    // report is there.
    EXPECT_FALSE(run.report["visibleAtStart"].toBool());
    EXPECT_TRUE(run.report["shown"].toBool());
    EXPECT_TRUE(run.report["rootIsContent"].toBool());
    EXPECT_EQ(run.report["title"].toString(), "brevano");
    EXPECT_EQ(run.report["width"].toInt(), 1280);
    EXPECT_EQ(run.report["height"].toInt(), 720);
    // QStringList compares item by item, so the order of the plugins counts as well.
    EXPECT_EQ(texts(run.report["plugins"]),
              QStringList(
                  {"audio_playback", "secure_storage", "screen_information", "sqlite", "window_management"}));
}

TEST(HostProgram, PassesTheArgumentsAfterTheProgramNameUnchanged)
{
    HostInstall install(QStringLiteral(PROBE_APP_PATH));
    // "b c" must arrive as one argument, "--" and "-x" must not be taken as options by the host,
    // and the non-ASCII text must survive the conversion.
    const struct
    {
        QStringList given;
        QStringList received;
    } cases[] = {
        {{}, {}},
        {{"a", "b c"}, {"a", "b c"}},
        {{"--", "çay ş", "-x"}, {"--", "çay ş", "-x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.join('|').toStdString());
        const auto run = install.run(c.given);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(texts(run.report["arguments"]), c.received);
    }
}

// With sh -c, the first argument after the script becomes $0, here the path of the program. printf
// turns the octal escapes into the bytes FF FE, which cannot occur in UTF-8, and exec replaces the
// shell, so the exit code read is the program's own.
TEST(HostProgram, AnArgumentThatIsNotUtf8ReachesTheApplicationAsEmptyText)
{
    HostInstall install(QStringLiteral(PROBE_APP_PATH));
    // QProcess passes arguments as UTF-8, so the invalid bytes come from a shell.
    const auto run =
        install.runCommand("/bin/sh", {"-c", "exec \"$0\" ok \"$(printf '\\377\\376')\"", install.program()});
    EXPECT_EQ(run.exitCode, 0);
    // The unreadable argument keeps its place as empty text; dropping it would shift the arguments
    // after it.
    EXPECT_EQ(texts(run.report["arguments"]), QStringList({"ok", ""}));
}

TEST(HostProgram, EndsWithOneAndAReasonWhenTheApplicationCannotBeLoaded)
{
    const struct
    {
        const char* name;
        QString library;
        const char* reason;
    } cases[] = {
        {"missing library", QString(), "is missing"},
        {"no entry function", QStringLiteral(NO_ENTRY_APP_PATH), "has no entry function brevanoAppStart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor lays down the library, so a new install is needed for each case.
        HostInstall install(c.library);
        const auto run = install.run({});
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 1);
        // Trimmed so that the closing line break does not count: what remains must be a single
        // line.
        const QString line = run.standardError.trimmed();
        EXPECT_TRUE(line.startsWith("brevano: ")) << line.toStdString();
        EXPECT_TRUE(line.contains(c.reason)) << line.toStdString();
        EXPECT_FALSE(line.contains('\n')) << line.toStdString();
    }
}

TEST(HostProgram, WithoutADisplayItSaysSoPlainlyAndExitsOne)
{
    HostInstall install(QStringLiteral(PROBE_APP_PATH));
    // nullopt takes a variable out of the child's environment. The first case names no display at
    // all; the second forces the xcb platform onto a display number where no server is expected.
    const struct
    {
        const char* name;
        HostInstall::Environment environment;
    } cases[] = {
        {"no display named",
         {{"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}},
        {"a display that is not there",
         {{"QT_QPA_PLATFORM", QStringLiteral("xcb")},
          {"DISPLAY", QStringLiteral(":987")},
          {"WAYLAND_DISPLAY", std::nullopt}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = install.run({}, c.environment);
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.standardError.toStdString();
        EXPECT_EQ(run.exitCode, 1);
        const QString text = run.standardError.trimmed();
        EXPECT_TRUE(text.startsWith("brevano: no display was found")) << text.toStdString();
        EXPECT_FALSE(text.contains('\n')) << text.toStdString();
        // Qt's own message for a platform plugin that fails to start suggests reinstalling the
        // application, which would not help when there is no display.
        EXPECT_FALSE(text.contains("reinstalling", Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_TRUE(run.report.isEmpty()); // the application never started
    }
}

TEST(HostProgram, TheRealApplicationRunsUntilAskedToStopAndThenExitsZero)
{
    // Declared before process and so removed after it: the destructor of QProcess ends a child
    // that is still running before its home folder goes.
    QTemporaryDir home;
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", home.path());
    process.setProcessEnvironment(environment);
    // The installer's seed PINs, without which a first start refuses to seed.
    const QString appData = home.filePath("data/Brevano/Brevano");
    // QFile::open() creates no folders, so the path below the XDG_DATA_HOME set above is made
    // first.
    ASSERT_TRUE(QDir().mkpath(appData));
    QFile seed(QDir(appData).filePath("seed-pins.json"));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write(R"({"manager":"4821","cashier":"1397","firstWaiter":"6054","secondWaiter":"2718"})");
    // Closed before the start, so the buffered text is in the file when the program reads it.
    seed.close();
    seed.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    process.start(QStringLiteral(BREVANO_PROGRAM_PATH), {});
    // waitForFinished() also returns false for a process that did not start, so the start is
    // checked first.
    ASSERT_TRUE(process.waitForStarted());
    // Still running after start-up: it did not fail or quit on its own.
    EXPECT_FALSE(process.waitForFinished(1500)) << process.readAllStandardError().toStdString();
    // Sends SIGTERM on Unix. A program killed by the signal would report CrashExit, so NormalExit
    // with code 0 shows an orderly stop.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}
