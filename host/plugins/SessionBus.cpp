#include "plugins/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <sys/stat.h>

namespace {

bool isSocket(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// One entry of a bus address ("unix:path=/run/user/1000/bus"): whether it can be tried without
// starting anything.
bool reachable(const QString& entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString transport = entry.left(colon);
    if (transport == QLatin1String("autolaunch"))
        return false;
    if (transport != QLatin1String("unix"))
        return true; // tcp and the like: nothing to check here, and nothing gets started
    for (const QString& pair : entry.mid(colon + 1).split(QLatin1Char(','))) {
        if (pair.startsWith(QLatin1String("path=")))
            return isSocket(QUrl::fromPercentEncoding(pair.mid(5).toUtf8()));
    }
    return true; // an abstract socket: only a connection would tell
}

} // namespace

std::optional<QString> missingSessionBus()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && isSocket(QDir(runtime).filePath(QStringLiteral("bus"))))
            return std::nullopt;
        return QStringLiteral("no desktop session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
    }
    for (const QString& entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (reachable(entry))
            return std::nullopt;
    }
    return QStringLiteral("no desktop session bus at %1").arg(address);
}
