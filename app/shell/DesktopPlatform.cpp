/*
 * Carries out the desktop side of the device settings: kiosk mode, start at login and closing the
 * window. Autostart is a desktop entry file in the autostart folder, whose presence is the whole
 * setting, so switching it means writing or removing that file. Failures there are logged and
 * returned as false. The window calls do nothing without a window.
 */
#include "shell/DesktopPlatform.h"

#include "core/logging/FileLogger.h"
#include "plugins/api/WindowManagement.h"
#include "shell/StartupSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString autostartWarning = QStringLiteral("Otomatik başlatma ayarlanamadı");

} // namespace

// An empty programPath means the running executable.
DesktopPlatform::DesktopPlatform(WindowManagement* window, QString autostartFolder, QString programPath)
    : m_window(window)
    , m_autostartFolder(std::move(autostartFolder))
    , m_programPath(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(programPath))
{
}

QString DesktopPlatform::defaultAutostartFolder()
{
    // The base directory spec: an unset or relative XDG_CONFIG_HOME means ~/.config.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = !configured.isEmpty() && QDir::isAbsolutePath(configured)
                             ? configured
                             : QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("autostart"));
}

QString DesktopPlatform::autostartEntryPath() const
{
    return QDir(m_autostartFolder).filePath(QStringLiteral("brevano.desktop"));
}

QString DesktopPlatform::autostartEntry(const QString& programPath)
{
    // Inside double quotes the entry format reserves ", `, $ and \ (each escaped with \);
    // % starts a field code and is doubled.
    QString quoted;
    // A path /opt/a$b%c becomes /opt/a\$b%%c in this loop, and /opt/a\\$b%%c once the backslashes
    // are doubled below. The doubling has to come second, so that it also covers the backslashes
    // added here.
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The general string escapes apply on top: a backslash is written twice.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // The path goes in with a single arg() call, which does not scan the inserted text again, so
    // percent signs in it stay as they are.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Brevano\n"
                          "Exec=\"%1\"\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoted);
}

void DesktopPlatform::applyKioskMode(bool enabled) const
{
    // The leading :: picks the free function; without it the name would find this one-argument
    // member.
    if (m_window)
        ::applyKioskMode(*m_window, enabled);
}

bool DesktopPlatform::setAutostart(bool enabled) const
{
    const QString path = autostartEntryPath();
    if (!enabled) {
        // An entry that is already absent counts as success, so switching off twice is fine.
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        logWarning(autostartWarning, QStringLiteral("%1 silinemedi").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!QDir().mkpath(m_autostartFolder)) {
        logWarning(autostartWarning,
                   QStringLiteral("%1 oluşturulamadı").arg(QDir::toNativeSeparators(m_autostartFolder)));
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an earlier entry intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(autostartEntry(m_programPath).toUtf8()) < 0 ||
        !file.commit()) {
        logWarning(autostartWarning,
                   QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

void DesktopPlatform::closeApplication() const
{
    if (!m_window)
        return;
    // The close block has to be lifted first, or the window could refuse the close() that follows.
    m_window->setPreventClose(false);
    m_window->close();
}
