#pragma once

#include "core/enums/AppLanguage.h"
#include "shell/AppUpdate.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// Asks the update server for a newer build of this platform, downloads it into the updates
// folder and starts it. The answer carries no signature, so nothing of it is trusted until its
// digest matches: only https addresses are fetched (certificates verified; plain http only to
// this machine, for tests), the file has a fixed name, its length is capped (by the answer's
// size when it gives one) and so is the time, and the installer starts only after its SHA-256
// matched, as a program with an argument list, never through a shell.
class AppUpdater
{
public:
    static inline const QString platform = QStringLiteral("linux");
    static inline const QString fileName = QStringLiteral("brevano-update");
    static inline const QStringList installerArguments = {
        QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
        QStringLiteral("/CLOSEAPPLICATIONS")};

    struct Options
    {
        QString baseUrl;
        qint64 currentBuild = 0;
        QString updatesFolder = defaultUpdatesFolder();
        // Used when the answer gives no size.
        qint64 maxDownloadBytes = qint64(1) << 30;
        qint64 checkTimeoutMs = 20'000;
        qint64 downloadTimeoutMs = 30 * 60'000;
        std::shared_ptr<Scheduler> scheduler;
        // Starts the installer without waiting for it; false when it could not start.
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        // Ends the program (after the installer started).
        std::function<void()> exitProgram;
    };

    // `baseUrl` empty: no update server is configured, and the updater contacts nothing.
    explicit AppUpdater(Options options);

    [[nodiscard]] bool hasServer() const { return !m_options.baseUrl.isEmpty(); }

    // "updates" in the system's temporary folder.
    [[nodiscard]] static QString defaultUpdatesFolder();
    // https anywhere, http only to a loopback address.
    [[nodiscard]] static bool isAllowedUrl(const QUrl& url);
    // The build number from the program's version "major.minor.patch+build" or a fourth
    // number; 0 when there is none.
    [[nodiscard]] static qint64 buildNumberFrom(const QString& version);

    [[nodiscard]] qint64 currentBuild() const { return m_options.currentBuild; }
    [[nodiscard]] QString targetPath() const;
    [[nodiscard]] QUrl checkUrl() const;

    // The offered update when its build is newer than the running one; none, without any
    // request, when no server is configured. A status other than 200 throws AppUpdateException
    // "CHECK"; a malformed answer FormatError.
    QCoro::Task<std::optional<AppUpdate>> checkForUpdate();
    // The verified file: reused when already there, else downloaded into a part file, whose
    // digest must match before it takes the target name ("HASH_MISMATCH" deletes it).
    // `onProgress` gets fractions 0 ... 1.
    QCoro::Task<QString> downloadUpdate(AppUpdate update, std::function<void(double)> onProgress);
    // Checks the file once more, starts it detached and ends the program 300 ms later.
    QCoro::Task<void> installUpdate(AppUpdate update, QString file);

private:
    Options m_options;
};

// Whether the file has the update's length (when given) and digest; false on any error.
[[nodiscard]] bool isVerifiedDownload(const QString& path, const AppUpdate& update);

// The user's text for a failure of the update panel.
[[nodiscard]] QString updateErrorText(const std::exception_ptr& error, AppLanguage language);
