/*
 * Runs a scheduler for as long as the object lives. The constructor writes the two configuration
 * files, starts cupsd, waits for its socket and points the process at it; the destructor ends the
 * process. A failed start raises no error, so isRunning() has to be asked before a queue is added.
 * The programs cupsd, cups-config and lpadmin must be on the search path.
 */
#pragma once

// A CUPS scheduler of the test's own: its configuration, spool and logs in a temporary folder,
// reached through a local socket that the process's CUPS_SERVER names, with raw queues that
// forward every job to a socket printer. Stopped by its own process id when it goes.
#include "support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

class PrivateCupsServer
{
public:
    PrivateCupsServer()
    {
        // Without a folder nothing is started, and isRunning() stays false.
        if (!m_dir.isValid())
            return;
        // The backend runs as the spooler's own user and must reach the spooled files.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
        QDir root(m_dir.path());
        // The configuration below names these folders, so they are made before the scheduler
        // starts.
        for (const char* folder : {"spool", "tmp", "cache", "state", "log"})
            root.mkpath(QString::fromLatin1(folder));
        // The folders for the server's programs and data differ between systems, so cups-config is
        // asked for them. Everything the scheduler writes goes under %1, which arg() replaces at
        // each place it occurs.
        write(QStringLiteral("cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                             "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\nServerBin %2\nDataDir %3\nSystemGroup root\nUser lp\n")
                  .arg(m_dir.path(), cupsConfig(QStringLiteral("--serverbin")),
                       cupsConfig(QStringLiteral("--datadir"))));
        // The socket is the one address listened on, so no network port is taken and a scheduler
        // already running on the machine is not in the way.
        write(QStringLiteral("cupsd.conf"),
              QStringLiteral("Listen %1\nWebInterface No\nBrowsing No\nLogLevel warn\n"
                             "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                             "<Location /admin>\n  Order allow,deny\n  Allow localhost\n</Location>\n")
                  .arg(socketPath()));
        m_cupsd.setProgram(QStringLiteral("cupsd"));
        // With -f cupsd stays in the foreground. Otherwise it would detach, and the process held
        // here would no longer be the scheduler that the destructor has to stop.
        m_cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                              root.filePath(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                              root.filePath(QStringLiteral("cups-files.conf"))});
        // Messages on the error channel appear in the test's own output, which helps when the
        // scheduler refuses its configuration.
        m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_cupsd.start();
        if (!m_cupsd.waitForStarted(10000))
            return;
        // A started process does not accept jobs yet. The socket file appearing is taken as the
        // sign that it is ready, and if it does not come in time isRunning() is false.
        m_running = waitUntil([this] { return QFileInfo(socketPath()).exists(); });
        // The variable counts for the whole process, so CUPS calls made later by the code under
        // test reach this scheduler without being told.
        qputenv("CUPS_SERVER", socketPath().toUtf8());
    }

    ~PrivateCupsServer()
    {
        // The scheduler is first asked to end and gets 10 seconds, then it is killed. The last
        // wait collects the process and returns at once if it has already ended.
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] QString socketPath() const { return m_dir.filePath(QStringLiteral("cups.sock")); }

    // A raw queue (no driver: the bytes pass untouched) sending to 127.0.0.1:port.
    bool addRawQueue(const QString& name, quint16 port)
    {
        QProcess lpadmin;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Passed to lpadmin explicitly, so the queue is added here whatever the environment of the
        // process says.
        environment.insert(QStringLiteral("CUPS_SERVER"), socketPath());
        lpadmin.setProcessEnvironment(environment);
        // The place of -E matters: after -p it enables the queue and lets it accept jobs, while
        // before it the option would ask for encryption.
        lpadmin.start(QStringLiteral("lpadmin"),
                      {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("socket://127.0.0.1:%1").arg(port)});
        // False when lpadmin cannot be started, takes longer than 20 seconds or reports an error.
        return lpadmin.waitForFinished(20000) && lpadmin.exitCode() == 0;
    }

private:
    static QString cupsConfig(const QString& option)
    {
        QProcess config;
        config.start(QStringLiteral("cups-config"), {option});
        // If the tool is missing there is no output, and the result is an empty text. Trimming
        // removes the line break that ends the answer.
        config.waitForFinished(10000);
        return QString::fromUtf8(config.readAllStandardOutput()).trimmed();
    }

    void write(const QString& name, const QString& text)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }

    // Declared before the process so that it is destroyed after it: the folder is removed once the
    // scheduler no longer uses it.
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    bool m_running = false;
};
