/*
 * Tells early, from the environment, that no display is there, and covers the time in which the
 * toolkit starts. Meanwhile a message handler holds back ordinary messages and turns a fatal one
 * into a single line on stderr. restore() ends that phase and passes on what was held.
 */
#include "DisplayCheck.h"

#include <QDebug>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

bool isSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

// What the toolkit said while its platform started; told only if it starts after all.
QStringList& heldMessages()
{
    static QStringList messages;
    return messages;
}

void plainFatal(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages().append(message);
        return;
    }
    // The first thing the toolkit said names the cause ("could not connect to display :1");
    // its last words only advise reinstalling.
    QString cause = message;
    for (const QString& held : std::as_const(heldMessages())) {
        if (held.contains(QLatin1String("display"), Qt::CaseInsensitive)) {
            cause = held;
            break;
        }
    }
    QString line = cause.section(QLatin1Char('\n'), 0, 0).trimmed();
    const qsizetype hint = line.indexOf(QLatin1String(" Reinstalling"));
    if (hint > 0)
        line.truncate(hint);
    std::fprintf(stderr, "brevano: no display was found, the window can't be opened (%s)\n",
                 qUtf8Printable(line));
    std::fflush(stderr);
    // Ends at once without destructors or exit handlers, as the application is only half built;
    // stderr is therefore flushed by hand above.
    std::_Exit(1);
}

} // namespace

namespace DisplayCheck {

std::optional<QString> missingDisplay()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").trimmed();
    // Only the first platform of the list counts, without its options: "wayland-egl;xcb" is judged
    // as "wayland-egl".
    const QString first = platform.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
    const bool needsDisplay =
        first.isEmpty() || first == QLatin1String("xcb") || first.startsWith(QLatin1String("wayland"));
    if (!needsDisplay || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return std::nullopt;
    return QStringLiteral("no display was found: neither DISPLAY nor WAYLAND_DISPLAY is set; start Brevano "
                          "in a desktop session");
}

MessageHandler endPlainlyOnPlatformFailure() { return qInstallMessageHandler(plainFatal); }

void restore(MessageHandler previous)
{
    // Put back first, or the warnings below would land in plainFatal() and be appended to the list
    // being walked.
    qInstallMessageHandler(previous);
    for (const QString& message : std::as_const(heldMessages()))
        qWarning().noquote() << message;
    heldMessages().clear();
}

} // namespace DisplayCheck
