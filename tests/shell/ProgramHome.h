#pragma once

// A home folder of its own for a run of the real program: its data folder, its log, the
// environment it starts in (offscreen, no desktop keyring, so tokens go to the owner-only file)
// and the seed PINs the installer leaves.
#include "support/AwaitTask.h"
#include "support/TestPaths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

class ProgramHome
{
public:
    [[nodiscard]] QString path() const { return m_home.path(); }
    [[nodiscard]] QString filePath(const QString& name) const { return m_home.filePath(name); }
    [[nodiscard]] QString appData() const { return m_home.filePath(QStringLiteral("data/Brevano/Brevano")); }
    [[nodiscard]] QString dataFile(const QString& name) const { return QDir(appData()).filePath(name); }
    [[nodiscard]] QString logFile() const
    {
        return QDir(appData()).filePath(QStringLiteral("logs/brevano-%1.log")
                                            .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    }

    static QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    [[nodiscard]] QString log() const { return read(logFile()); }

    // What the installer does: an owner-only file with the four seed PINs.
    void writeSeedPins() const
    {
        ASSERT_TRUE(QDir().mkpath(appData()));
        QFile file(dataFile(QStringLiteral("seed-pins.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(R"({"manager":"5860","cashier":"9517","firstWaiter":"7485","secondWaiter":"4629"})");
    }

    [[nodiscard]] QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No desktop keyring here: the tokens go to the owner-only fallback file.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/bus"));
        environment.remove(QStringLiteral("DISPLAY"));
        return environment;
    }

    // Started as from a session whose umask lets everyone read new files.
    static void start(QProcess& program, const QProcessEnvironment& environment)
    {
        program.setProcessEnvironment(environment);
        program.setChildProcessModifier([] { ::umask(022); });
        program.start(buildDir() + QStringLiteral("/brevano"), {});
        ASSERT_TRUE(program.waitForStarted());
    }

    // Asks the program to stop once and waits for it: a request made while it still starts is
    // held until the start-up has finished.
    static void stop(QProcess& program)
    {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

private:
    QTemporaryDir m_home;
};
