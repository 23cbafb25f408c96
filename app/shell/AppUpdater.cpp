/*
 * Asks for, downloads, verifies and starts an update, as coroutines that wait on network replies,
 * timers and worker threads. A caller normally passes the result of checkForUpdate to
 * downloadUpdate, and the path that returns to installUpdate, which verifies the file again.
 * During a transfer, the signal handlers and the deadline record why they stopped it in a shared
 * Transfer, and the coroutine turns that record into an AppUpdateException once the reply has
 * finished. updateErrorText finally makes the user's message from whatever was thrown.
 */
#include "shell/AppUpdater.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonDocumentReader.h"
#include "core/logging/FileLogger.h"
#include "core/time/QtScheduler.h"
#include "core/time/Scheduler.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent>

#include <algorithm>

namespace {

constexpr qsizetype maxAnswerBytes = 1024 * 1024;

// A transfer is aborted from inside the reply's own signals, and the abort resumes the awaiting
// coroutine there and then: deleting the manager (and with it the reply) at the coroutine's end
// would pull them from under Qt's code still on the stack. They go once the event loop is back.
struct DeleteLater
{
    void operator()(QObject* object) const { object->deleteLater(); }
};
using TransferManager = std::unique_ptr<QNetworkAccessManager, DeleteLater>;

// Why a transfer was stopped. An aborted reply reports only a cancellation, so each handler sets
// its flag before calling abort: the abort may resume the coroutine at once, and that reads the
// flags.
struct Transfer
{
    QByteArray body;
    bool timedOut = false;
    bool tooLarge = false;
    bool badStatus = false;
    QString fileError;
};

// None when no HTTP response arrived, for instance after a failed connection.
std::optional<int> statusOf(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
}

QString digestOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

bool isVerifiedDownload(const QString& path, const AppUpdate& update)
{
    const QFileInfo info(path);
    // The length is compared first, which spares hashing a file that cannot match.
    if (!info.isFile() || (update.size > 0 && info.size() != update.size))
        return false;
    const QString digest = digestOfFile(path);
    // An unreadable file yields an empty digest. The emptiness test keeps that from equalling an
    // update whose sha256 is empty.
    return !digest.isEmpty() && digest == update.sha256;
}

AppUpdater::AppUpdater(Options options)
    : m_options(std::move(options))
{
    // Fills in what the caller left out, so the other methods can use these three members without
    // testing them.
    if (!m_options.scheduler)
        m_options.scheduler = QtScheduler::shared();
    if (!m_options.startDetached)
        m_options.startDetached = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
    if (!m_options.exitProgram)
        m_options.exitProgram = [] { QCoreApplication::exit(0); };
}

QString AppUpdater::defaultUpdatesFolder()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("updates"));
}

bool AppUpdater::isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // QHostAddress parses literal addresses and does not resolve names, so plain http to
    // "localhost" is refused while a numeric loopback address passes.
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

qint64 AppUpdater::buildNumberFrom(const QString& version)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.\\d+\\.\\d+(?:[+.](\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(version.trimmed());
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QString AppUpdater::targetPath() const { return QDir(m_options.updatesFolder).filePath(fileName); }

QUrl AppUpdater::checkUrl() const
{
    QString base = m_options.baseUrl;
    // resolved() replaces whatever follows the last slash. With base path "/shop" the result would
    // lose "shop"; with "/shop/" it becomes "/shop/api/v1/app-update".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QUrl url = QUrl(base).resolved(QUrl(QStringLiteral("api/v1/app-update")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), platform);
    query.addQueryItem(QStringLiteral("build"), QString::number(m_options.currentBuild));
    url.setQuery(query);
    return url;
}

QCoro::Task<std::optional<AppUpdate>> AppUpdater::checkForUpdate()
{
    if (!hasServer())
        co_return std::nullopt;
    const QUrl url = checkUrl();
    if (!isAllowedUrl(url))
        throw AppUpdateException(QStringLiteral("INSECURE_URL"), url.toDisplayString());
    // Copied before the wait, so the comparison after it does not need the updater to be still
    // there.
    const qint64 currentBuild = m_options.currentBuild;
    const TransferManager manager(new QNetworkAccessManager);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager->get(request);
    auto transfer = std::make_shared<Transfer>();
    const QPointer<QNetworkReply> guard(reply);
    // The deadline covers the whole request, not just a silent connection. The guard turns null
    // when the reply is deleted, so a late call aborts nothing.
    const auto deadline = m_options.scheduler->schedule(m_options.checkTimeoutMs, false, [transfer, guard] {
        transfer->timedOut = true;
        if (guard)
            guard->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [transfer, guard] {
        transfer->body += guard->readAll();
        // Tested after each piece, so an endless answer is cut off soon after the limit instead of
        // filling memory.
        if (transfer->body.size() > maxAnswerBytes) {
            transfer->tooLarge = true;
            guard->abort();
        }
    });
    co_await reply;
    // Picks up bytes that arrived without a further readyRead. After an abort the body is no
    // longer of use.
    if (!transfer->tooLarge && !transfer->timedOut)
        transfer->body += reply->readAll();
    const std::optional<int> status = statusOf(*reply);
    const QString errorText = reply->errorString();
    reply->deleteLater();
    // The recorded reasons come first: an aborted reply may have no status and would otherwise be
    // reported as "NETWORK".
    if (transfer->timedOut)
        throw AppUpdateException(QStringLiteral("TIMEOUT"));
    if (transfer->tooLarge)
        throw AppUpdateException(QStringLiteral("TOO_LARGE"));
    if (!status)
        throw AppUpdateException(QStringLiteral("NETWORK"), errorText);
    if (*status != 200)
        throw AppUpdateException(QStringLiteral("CHECK"), QStringLiteral("HTTP %1").arg(*status));
    std::optional<AppUpdate> update = AppUpdate::fromAnswer(readJsonObject(transfer->body, maxAnswerBytes));
    // Only a strictly higher build counts: with 41 running, an answer of 41 or 40 gives none and
    // 42 is offered.
    if (!update || update->build <= currentBuild)
        co_return std::nullopt;
    co_return update;
}

QCoro::Task<QString> AppUpdater::downloadUpdate(AppUpdate update, std::function<void(double)> onProgress)
{
    // The updater may go with its scope while this runs: what it needs is copied here.
    const Options options = m_options;
    const QString target = targetPath();
    const QUrl url(update.url);
    if (!isAllowedUrl(url))
        throw AppUpdateException(QStringLiteral("INSECURE_URL"), url.toDisplayString());
    // Named, not a temporary of the condition: GCC 12 ends such temporaries too early.
    QFuture<bool> checking =
        QtConcurrent::run([target, update] { return isVerifiedDownload(target, update); });
    const bool verified = co_await checking;
    if (verified) {
        onProgress(1.0);
        co_return target;
    }
    if (!QDir().mkpath(options.updatesFolder))
        throw AppUpdateException(QStringLiteral("FILE"), options.updatesFolder);

    // Data goes to a separate name, so an interrupted download never stands under the target name.
    const QString partPath = target + QStringLiteral(".part");
    auto part = std::make_shared<QFile>(partPath);
    if (!part->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppUpdateException(QStringLiteral("FILE"), part->errorString());
    // A given size is also the upper limit: with size 5000, byte 5001 ends the transfer as
    // "TOO_LARGE".
    const qint64 cap = update.size > 0 ? update.size : options.maxDownloadBytes;

    const TransferManager manager(new QNetworkAccessManager);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = manager->get(request);
    auto transfer = std::make_shared<Transfer>();
    auto hash = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
    auto received = std::make_shared<qint64>(0);
    const QPointer<QNetworkReply> guard(reply);
    const auto deadline = options.scheduler->schedule(options.downloadTimeoutMs, false, [transfer, guard] {
        transfer->timedOut = true;
        if (guard)
            guard->abort();
    });
    onProgress(0.0);
    const qint64 given = update.size;
    // Takes what the reply holds at the moment. It runs on each readyRead and once more after the
    // wait, for the last bytes; the first test makes it do nothing once the transfer has been
    // stopped.
    auto take = [transfer, guard, part, hash, received, cap, given, onProgress] {
        if (!guard || transfer->timedOut || transfer->tooLarge || transfer->badStatus ||
            !transfer->fileError.isEmpty())
            return;
        // The body of an error page must reach neither the file nor the digest. The status itself
        // is reported after the wait.
        if (statusOf(*guard).value_or(0) != 200) {
            transfer->badStatus = true;
            guard->abort();
            return;
        }
        const QByteArray chunk = guard->readAll();
        if (chunk.isEmpty())
            return;
        // Checked before hashing and writing, so the part file never grows beyond the cap.
        if (*received + chunk.size() > cap) {
            transfer->tooLarge = true;
            guard->abort();
            return;
        }
        hash->addData(chunk);
        if (part->write(chunk) != chunk.size()) {
            transfer->fileError = part->errorString();
            guard->abort();
            return;
        }
        *received += chunk.size();
        const qint64 length = guard->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // The server's Content-Length is preferred to the size in the answer; 300 of 1200 bytes
        // reports 0.25. With neither known, no progress is reported between start and end.
        const qint64 total = length > 0 ? length : given;
        if (total >= 1)
            onProgress(std::clamp(double(*received) / double(total), 0.0, 1.0));
    };
    // Refuses an oversized file as soon as its headers announce it, before the body is fetched. A
    // missing length reads as 0 and passes here, leaving the limit to the running count.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [transfer, guard, cap] {
        const qint64 length = guard->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > cap) {
            transfer->tooLarge = true;
            guard->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    co_await reply;
    take();
    const std::optional<int> status = statusOf(*reply);
    const QNetworkReply::NetworkError networkError = reply->error();
    const QString errorText = reply->errorString();
    // No handler may run again from here on, since the file is closed and the results have been
    // read.
    reply->disconnect();
    reply->deleteLater();
    part->close();

    // A failed transfer leaves its part file; the next attempt truncates it.
    if (transfer->timedOut)
        throw AppUpdateException(QStringLiteral("TIMEOUT"));
    if (transfer->tooLarge)
        throw AppUpdateException(QStringLiteral("TOO_LARGE"));
    if (!transfer->fileError.isEmpty())
        throw AppUpdateException(QStringLiteral("FILE"), transfer->fileError);
    if (status && *status != 200)
        throw AppUpdateException(QStringLiteral("DOWNLOAD"), QStringLiteral("HTTP %1").arg(*status));
    // A connection lost halfway can still carry status 200, so the network error is examined as
    // well.
    if (!status || networkError != QNetworkReply::NoError)
        throw AppUpdateException(QStringLiteral("NETWORK"), errorText);
    if (QString::fromLatin1(hash->result().toHex()) != update.sha256) {
        QFile::remove(partPath);
        throw AppUpdateException(QStringLiteral("HASH_MISMATCH"));
    }
    // QFile::rename does not overwrite, so an older file under the target name has to go first.
    // That happens only after the new digest matched.
    QFile::remove(target);
    if (!QFile::rename(partPath, target))
        throw AppUpdateException(QStringLiteral("FILE"), target);
    co_return target;
}

QCoro::Task<void> AppUpdater::installUpdate(AppUpdate update, QString file)
{
    const Options options = m_options;
    // Time may have passed since the download, so the file is hashed again right before it is
    // started.
    QFuture<bool> checking = QtConcurrent::run([file, update] { return isVerifiedDownload(file, update); });
    const bool verified = co_await checking;
    if (!verified)
        throw AppUpdateException(QStringLiteral("HASH_MISMATCH"));
    logInfo(QStringLiteral("Güncelleme kuruluyor: ") + QDir::toNativeSeparators(file));
    // A file written through QFile normally has no execute permission on Linux, and without it the
    // start would fail.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!options.startDetached(file, installerArguments))
        throw AppUpdateException(QStringLiteral("START"), QDir::toNativeSeparators(file));
    const std::function<void()> exitProgram = options.exitProgram;
    // Waits with the event loop running, so the interface keeps responding during the pause.
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(300);
    co_await pause;
    exitProgram();
}

QString updateErrorText(const std::exception_ptr& error, AppLanguage language)
{
    const bool english = language == AppLanguage::en;
    const QString prefix =
        english ? QStringLiteral("Update failed: ") : QStringLiteral("Güncelleme yapılamadı: ");
    // Rethrowing is how the stored exception's type is found, so error must not be null.
    // AppUpdateException is caught first because it is a std::exception too and would otherwise be
    // shown with its technical what() text.
    try {
        std::rethrow_exception(error);
    } catch (const AppUpdateException& failure) {
        if (failure.code() == QLatin1String("HASH_MISMATCH"))
            return english ? QStringLiteral("The downloaded file could not be verified")
                           : QStringLiteral("İndirilen dosya doğrulanamadı");
        // "CHECK" with message "HTTP 503" shows "Update failed: HTTP 503"; "TIMEOUT", which has no
        // message, shows its code.
        return prefix + failure.message().value_or(failure.code());
    } catch (const std::exception& failure) {
        return prefix + QString::fromUtf8(failure.what());
    } catch (...) {
        return prefix + QStringLiteral("?");
    }
}
