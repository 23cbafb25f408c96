/*
 * Sends errors that nothing else handled to the process's log. Qt messages and std::terminate
 * arrive through two process-wide hooks, which log first and then pass control to the hook that
 * was installed before them. Where the process is about to end, they also wait for the writer,
 * since entries are only queued by logging. Dropped coroutine tasks get a wrapper that logs their
 * exception.
 */
#include "core/logging/ErrorHooks.h"

#include "core/logging/FileLogger.h"

#include <QString>
#include <QStringList>
#include <QUnhandledException>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

QtMessageHandler s_previousHandler = nullptr;
std::terminate_handler s_previousTerminate = nullptr;
// One flag per thread: a message raised while logging is not logged again, yet other threads can
// still log theirs.
thread_local bool s_inHandler = false;

QString contextDescription(const QMessageLogContext& context)
{
    QStringList parts;
    if (context.category && qstrcmp(context.category, "default") != 0)
        parts << QString::fromUtf8(context.category);
    if (context.file)
        parts << QStringLiteral("%1:%2").arg(QString::fromUtf8(context.file)).arg(context.line);
    if (context.function)
        parts << QString::fromUtf8(context.function);
    return parts.join(QLatin1Char(' '));
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Logging itself may make Qt complain (a file it cannot open); that must not recurse.
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !s_inHandler) {
        s_inHandler = true;
        logError(QStringLiteral("Qt: ") + contextDescription(context), message);
        // Qt ends the process after a fatal message, so the entry must reach the file before this
        // handler returns.
        if (type == QtFatalMsg) {
            if (const auto logger = appLogger())
                logger->waitUntilWritten();
        }
        s_inHandler = false;
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
    else if (type != QtDebugMsg || qEnvironmentVariableIsSet("QT_LOGGING_TO_CONSOLE"))
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

[[noreturn]] void onTerminate()
{
    // Null when terminate was called with no exception in flight; then there is nothing to
    // describe.
    if (const auto error = std::current_exception()) {
        logError(QStringLiteral("Yakalanmamış hata"), describeException(error));
        if (const auto logger = appLogger())
            logger->waitUntilWritten();
    }
    if (s_previousTerminate)
        s_previousTerminate();
    // Reached when there is no earlier handler or it returned; a terminate handler must not
    // return.
    std::abort();
}

} // namespace

// The type can be found only by throwing the exception again, so the pointer must not be null.
// QUnhandledException is caught first because it is itself a std::exception, whose clause would
// hide the carried error.
QString describeException(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const QUnhandledException& unhandled) {
        // A worker thread's exception wrapped by QtConcurrent: describe what it carries.
        if (unhandled.exception())
            return describeException(unhandled.exception());
        return QStringLiteral("QUnhandledException");
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("bilinmeyen hata");
    }
}

void installErrorHooks()
{
    // Installing twice must not make the hooks their own predecessors.
    const QtMessageHandler previousHandler = qInstallMessageHandler(&messageHandler);
    if (previousHandler != &messageHandler)
        s_previousHandler = previousHandler;
    const std::terminate_handler previousTerminate = std::set_terminate(&onTerminate);
    if (previousTerminate != &onTerminate)
        s_previousTerminate = previousTerminate;
}

void detachTask(QCoro::Task<void> task)
{
    // The task is a parameter, not a capture: the coroutine frame owns it, whereas captures would
    // die with the lambda at the end of this statement.
    [](QCoro::Task<void> inner) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            logError(QStringLiteral("Yakalanmamış hata"), describeException(std::current_exception()));
        }
    }(std::move(task));
}
