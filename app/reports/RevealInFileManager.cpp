/*
 * Sends a D-Bus request to the file manager and returns at once; the answer arrives later through
 * the event loop. The folder is opened directly when there is no session bus, and from the reply
 * handler when the call fails.
 */
#include "reports/RevealInFileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

void openFolder(const QString& folder) { QProcess::startDetached(QStringLiteral("xdg-open"), {folder}); }

} // namespace

void revealInFileManager(const QString& filePath)
{
    const QFileInfo file(filePath);
    const QString folder = file.absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes URIs, not paths, hence the conversion of the absolute path.
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    // Asked without waiting; without a file manager on the bus the folder is opened instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    // The handler runs after this function has returned, so it holds its own copy of the folder.
    // The watcher has no parent and must delete itself; a reply missing after 3000 ms counts as an
    // error.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* done) {
                         if (done->isError())
                             openFolder(folder);
                         done->deleteLater();
                     });
}
