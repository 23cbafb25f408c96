#include "shell/AppUpdater.h"

#include "core/errors/FormatError.h"
#include "shell/AppUpdateNotifier.h"
#include "shell/UpdateCheckScheduler.h"
#include "shell/fixtures/UpdateServer.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppUpdaterTest : public ::testing::Test
{
protected:
    AppUpdater updater(qint64 currentBuild = 7, QString base = {})
    {
        AppUpdater::Options options;
        options.baseUrl = base.isEmpty() ? m_server.base() : base;
        options.currentBuild = currentBuild;
        options.updatesFolder = QDir(m_dir.path()).filePath(QStringLiteral("updates"));
        options.exitProgram = [this] { ++m_exits; };
        return AppUpdater(std::move(options));
    }
    AppUpdate update(const QByteArray& installer, qint64 size = 0) const
    {
        return {QStringLiteral("1.2.0"), 8, m_server.installerUrl(), sha256Of(installer), size, {}};
    }
    [[nodiscard]] QString folder() const { return QDir(m_dir.path()).filePath(QStringLiteral("updates")); }

    // The code of the AppUpdateException that `task` ends with; empty when it succeeds.
    template <typename T> static QString failureCode(QCoro::Task<T> task)
    {
        try {
            (void)awaitTask(std::move(task));
        } catch (const AppUpdateException& error) {
            return error.code();
        }
        return {};
    }

    QTemporaryDir m_dir;
    UpdateServer m_server;
    int m_exits = 0;
};

} // namespace

TEST_F(AppUpdaterTest, OffersOnlyABuildNewerThanTheRunningOne)
{
    const QString upper = sha256Of("x").toUpper();
    m_server.offer(8, upper, 1);
    const std::optional<AppUpdate> offered = awaitTask(updater(7).checkForUpdate());
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->build, 8);
    EXPECT_EQ(offered->sha256, upper.toLower());
    EXPECT_EQ(offered->notes, QStringLiteral("Faster receipts"));
    EXPECT_EQ(m_server.lastQuery, QStringLiteral("platform=linux&build=7"));

    EXPECT_FALSE(awaitTask(updater(8).checkForUpdate()));
    m_server.answer = R"({"update": null})";
    EXPECT_FALSE(awaitTask(updater(7).checkForUpdate()));
}

TEST_F(AppUpdaterTest, AFailedCheckSaysWhy)
{
    m_server.status = 404;
    try {
        (void)awaitTask(updater().checkForUpdate());
        FAIL() << "a 404 is no answer";
    } catch (const AppUpdateException& error) {
        EXPECT_EQ(error.text(), QStringLiteral("AppUpdateException(CHECK: HTTP 404)"));
    }
    m_server.status = 200;
    const struct
    {
        const char* name;
        QByteArray answer;
    } malformed[] = {
        {"not JSON", "<html>"},
        {"no url",
         R"({"update": {"version": "1", "build": 9, "sha256": ")" + sha256Of("x").toLatin1() + R"("}})"},
        {"digest not hexadecimal",
         R"({"update": {"version": "1", "build": 9, "url": "https://a/b", "sha256": "zz"}})"},
        {"build as text", R"({"update": {"version": "1", "build": "9", "url": "https://a/b", "sha256": ")" +
                              sha256Of("x").toLatin1() + R"("}})"},
        {"negative size",
         R"({"update": {"version": "1", "build": 9, "url": "https://a/b", "size": -1, "sha256": ")" +
             sha256Of("x").toLatin1() + R"("}})"},
    };
    for (const auto& c : malformed) {
        SCOPED_TRACE(c.name);
        m_server.answer = c.answer;
        EXPECT_THROW((void)awaitTask(updater().checkForUpdate()), FormatError);
    }
}

TEST_F(AppUpdaterTest, TheSameBuildIsOfferedOnceAndADeclinedOneNotAgainInThisRun)
{
    AppUpdateNotifier notifier;
    int offers = 0;
    QObject::connect(&notifier, &AppUpdateNotifier::offered, [&offers] { ++offers; });
    const AppUpdate eight = update("a");
    AppUpdate nine = eight;
    nine.build = 9;

    notifier.offer(eight);
    notifier.offer(eight);
    EXPECT_EQ(offers, 1);
    notifier.dismiss(eight);
    EXPECT_FALSE(notifier.available());
    notifier.offer(eight);
    EXPECT_EQ(offers, 1);
    notifier.offer(nine);
    EXPECT_EQ(offers, 2);
    EXPECT_EQ(notifier.available(), nine);
}

TEST_F(AppUpdaterTest, DownloadsChecksAndStartsTheInstallerWithItsArgumentsThenEnds)
{
    // A real program: it writes the arguments it was given beside itself.
    const QString record = QDir(m_dir.path()).filePath(QStringLiteral("arguments.txt"));
    m_server.installer = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + "'\n";
    AppUpdater subject = updater();
    QList<double> progress;
    const QString file = awaitTask(
        subject.downloadUpdate(update(m_server.installer), [&progress](double f) { progress.append(f); }));

    EXPECT_EQ(file, QDir(folder()).filePath(QStringLiteral("brevano-update")));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), 0.0);
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    awaitTask(subject.installUpdate(update(m_server.installer), file));
    EXPECT_EQ(m_exits, 1);
    ASSERT_TRUE(waitUntil([&record] { return QFileInfo(record).size() > 0; }));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              AppUpdater::installerArguments);
}

TEST_F(AppUpdaterTest, AWrongDigestDeletesThePartFileAndRunsNothing)
{
    m_server.installer = "tampered";
    AppUpdater subject = updater();
    EXPECT_EQ(failureCode(subject.downloadUpdate(update("original"), [](double) {})),
              QStringLiteral("HASH_MISMATCH"));
    EXPECT_TRUE(QDir(folder()).isEmpty());

    // A file changed after its download is not started either.
    const QString planted = QDir(folder()).filePath(QStringLiteral("brevano-update"));
    QFile file(planted);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("tampered");
    file.close();
    EXPECT_EQ(failureCode(subject.installUpdate(update("original"), planted)),
              QStringLiteral("HASH_MISMATCH"));
    EXPECT_EQ(m_exits, 0);
    EXPECT_EQ(updateErrorText(std::make_exception_ptr(AppUpdateException(QStringLiteral("HASH_MISMATCH"))),
                              AppLanguage::en),
              QStringLiteral("The downloaded file could not be verified"));
}

TEST_F(AppUpdaterTest, AVerifiedEarlierDownloadIsReusedWithoutATransfer)
{
    m_server.installer = "installer bytes";
    AppUpdater subject = updater();
    const AppUpdate offered = update(m_server.installer, m_server.installer.size());
    (void)awaitTask(subject.downloadUpdate(offered, [](double) {}));
    ASSERT_EQ(m_server.downloads, 1);

    QList<double> progress;
    (void)awaitTask(subject.downloadUpdate(offered, [&progress](double f) { progress.append(f); }));
    EXPECT_EQ(m_server.downloads, 1);
    EXPECT_EQ(progress, QList<double>{1.0});
}

TEST_F(AppUpdaterTest, RefusesAddressesThatAreNotHttpsBeforeSendingAnything)
{
    const struct
    {
        const char* url;
    } refused[] = {{"http://updates.example.com/setup"},
                   {"ftp://127.0.0.1/setup"},
                   {"file:///bin/sh"},
                   {"https://user:secret@updates.example.com/setup"}};
    AppUpdater subject = updater();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.url);
        AppUpdate offered = update("x");
        offered.url = QString::fromLatin1(c.url);
        EXPECT_EQ(failureCode(subject.downloadUpdate(offered, [](double) {})),
                  QStringLiteral("INSECURE_URL"));
    }
    EXPECT_EQ(failureCode(updater(7, QStringLiteral("http://updates.example.com")).checkForUpdate()),
              QStringLiteral("INSECURE_URL"));
    EXPECT_EQ(m_server.downloads, 0);
    EXPECT_TRUE(AppUpdater::isAllowedUrl(QUrl(QStringLiteral("https://updates.example.com/setup"))));
    EXPECT_TRUE(AppUpdater::isAllowedUrl(QUrl(QStringLiteral("http://[::1]:8080/setup"))));
}

TEST_F(AppUpdaterTest, ABodyLongerThanTheGivenSizeIsCutOff)
{
    m_server.installer = QByteArray(100'000, 'x');
    AppUpdater subject = updater();
    EXPECT_EQ(failureCode(subject.downloadUpdate(update(m_server.installer, 10), [](double) {})),
              QStringLiteral("TOO_LARGE"));
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("brevano-update"))));
}

TEST_F(AppUpdaterTest, WithNoServerSetNothingIsAskedNowOrLater)
{
    AppUpdater::Options options;
    options.currentBuild = 7;
    AppUpdater none(std::move(options));
    EXPECT_FALSE(none.hasServer());
    EXPECT_EQ(awaitTask(none.checkForUpdate()), std::nullopt);

    // The background check never starts: no request, no timer, no name lookup.
    auto clock = std::make_shared<ManualClock>();
    auto scheduler = std::make_shared<ManualScheduler>(clock);
    AppUpdateNotifier notifier;
    UpdateCheckScheduler checks([&none]() -> AppUpdater& { return none; }, notifier, scheduler);
    int finished = 0;
    QObject::connect(&checks, &UpdateCheckScheduler::checkFinished, [&finished] { ++finished; });
    checks.start();
    scheduler->advance(3 * UpdateCheckScheduler::intervalMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(notifier.available());
    EXPECT_TRUE(m_server.lastQuery.isEmpty());
}
