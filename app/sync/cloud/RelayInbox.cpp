/*
 * Carries out the mailbox's messages one after another and moves the stored cursor past each one.
 * A tick or requestPass starts process, which fetches pages, hands each message to dispatch and
 * stores its position on Outcome::done; on Outcome::retry it leaves the cursor where it was.
 * m_busy and m_rerun keep it to one pass at a time, while m_failures and m_ticksToSkip space out
 * the ticks after failures. No lock guards these fields, so the methods belong on one thread. The
 * object may be deleted while a coroutine waits, so the code checks the QPointer self after a wait
 * before it touches a member.
 */
#include "sync/cloud/RelayInbox.h"

#include "core/config/Preferences.h"
#include "core/errors/FormatError.h"
#include "core/errors/InvalidArgument.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "sync/CallerRingHandler.h"
#include "sync/PrintJobHandler.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudException.h"
#include "sync/cloud/RelayApi.h"
#include "sync/hub/HubServer.h"

#include <algorithm>
#include <cmath>

namespace {

const QString pushType = QStringLiteral("sync.push");
const QString printType = QStringLiteral("print");
const QString callType = QStringLiteral("call");

// Drops the count so that a pass can be detached as a task without a result.
QCoro::Task<void> runDetached(QCoro::Task<int> pass) { co_await std::move(pass); }

std::optional<QString> optionalText(const QJsonObject& object, const QString& name)
{
    // A missing key, null or a number gives none, but an empty string is still a value.
    const QJsonValue value = object.value(name);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

int digitCount(const QString& text)
{
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }));
}

// Whether a failure lies in the message itself: handling it again would fail the same way.
bool isMalformed(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FormatError&) {
        return true;
    } catch (const InvalidArgument&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

RelayInbox::RelayInbox(std::unique_ptr<CloudClient> client,
                       Preferences& prefs,
                       HubServer& hub,
                       std::shared_ptr<PrintJobHandler> printHandler,
                       std::shared_ptr<CallerRingHandler> ringHandler,
                       std::shared_ptr<Scheduler> scheduler,
                       QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_prefs(prefs)
    , m_hub(hub)
    , m_printHandler(std::move(printHandler))
    , m_ringHandler(std::move(ringHandler))
    , m_scheduler(std::move(scheduler))
{
    // Only the ring handler may be null: dispatch checks that one and uses the print handler
    // unchecked.
    Q_ASSERT(m_printHandler);
}

RelayInbox::~RelayInbox() { stop(); }

void RelayInbox::start()
{
    if (!m_timer)
        m_timer = m_scheduler->schedule(tickMs, true, [this] { onTick(); });
    requestPass();
}

// Releases only the timer: a pass already under way goes on, and a later start() arms a new timer
// because m_timer is null again.
void RelayInbox::stop() { m_timer.reset(); }

void RelayInbox::requestPass() { detachTask(runDetached(process())); }

void RelayInbox::onTick()
{
    // With 3 ticks to skip, three ticks count down and the fourth starts a pass. Direct calls of
    // requestPass are not held back.
    if (m_ticksToSkip < 1)
        requestPass();
    else
        --m_ticksToSkip;
}

qint64 RelayInbox::cursor() const { return m_prefs.intValue(QString::fromLatin1(cursorKey)).value_or(0); }

QCoro::Task<int> RelayInbox::process()
{
    if (m_busy) {
        // The running pass looks at this flag once it has read the mailbox to its end, so a
        // message that arrived after its last fetch is still picked up and two passes never move
        // the cursor at once.
        m_rerun = true;
        co_return 0;
    }
    const QPointer<RelayInbox> self(this);
    m_busy = true;
    int handled = 0;
    std::exception_ptr error;
    bool readFailed = false;
    try {
        do {
            m_rerun = false;
            bool more = true;
            while (more) {
                const qint64 since = cursor();
                // True only while the fetch is awaited, so the handler below can tell a failed
                // read from failed handling.
                readFailed = true;
                const RelayInboxPage page = co_await fetchRelayInbox(*m_client, since);
                readFailed = false;
                if (!self)
                    co_return handled;
                for (const RelayMessage& message : page.messages) {
                    // On retry dispatch has already counted the failure. Returning here skips the
                    // reset of m_failures, so the waits keep growing while the same message fails.
                    if (co_await dispatch(message, self) == Outcome::retry) {
                        if (self)
                            m_busy = false;
                        co_return handled;
                    }
                    if (!self)
                        co_return handled;
                    ++handled;
                    // Stored per message, not per page: if the third of five messages fails, the
                    // next pass starts at the third and not at the first.
                    m_prefs.setInt(QString::fromLatin1(cursorKey), message.seq);
                }
                // Moves past positions the page covered without a message for this reader; max
                // keeps a smaller lastSeq from setting the cursor back.
                m_prefs.setInt(QString::fromLatin1(cursorKey), std::max(cursor(), page.lastSeq));
                more = page.hasMore;
            }
        } while (m_rerun);
        m_failures = 0;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return handled;
    m_busy = false;
    if (error) {
        // Only a CloudException without a status counts as unanswered, and fail logs that just for
        // the first of a run. Other errors are logged each time.
        bool answered = true;
        bool refused = false;
        try {
            std::rethrow_exception(error);
        } catch (const CloudException& e) {
            answered = e.status().has_value();
            refused = e.refusesCredentials();
        } catch (...) {
        }
        fail(readFailed ? QStringLiteral("Bulut posta kutusu okunamadı")
                        : QStringLiteral("Bulut posta kutusu işlenemedi"),
             describeException(error), answered);
        if (refused)
            emit credentialsRefused(); // the owner may drop the reader here
    }
    co_return handled;
}

// The message is taken by value so the coroutine frame owns it across waits. A message without a
// sender, from an unknown device or of an unknown type ends as done, so it cannot block those
// behind it.
QCoro::Task<RelayInbox::Outcome> RelayInbox::dispatch(RelayMessage message, QPointer<RelayInbox> self)
{
    std::exception_ptr error;
    try {
        if (!message.senderId)
            co_return Outcome::done;
        const std::optional<PairedDevice> sender = co_await m_hub.findActivePairedDevice(*message.senderId);
        // When the reader is gone, done stores nothing, because process checks self before it
        // writes the cursor.
        if (!self || !sender)
            co_return Outcome::done;
        if (message.type == pushType) {
            PushRequest push = PushRequest::fromJson(message.payload);
            const PushResponse response = co_await m_hub.applyRelayedPush(std::move(push), *message.senderId);
            if (!self)
                co_return Outcome::done;
            // The device took the message as sent: a change refused for drift would be lost.
            const bool drift =
                std::any_of(response.rejected.begin(), response.rejected.end(),
                            [](const auto& r) { return r.reason == QLatin1String("CLOCK_DRIFT"); });
            if (drift) {
                fail(QStringLiteral("Bulut mesajı işlenemedi (%1)").arg(message.type),
                     QStringLiteral("CLOCK_DRIFT"), true);
                co_return Outcome::retry;
            }
        } else if (message.type == printType) {
            if (sender->mode == callerMode)
                co_return Outcome::done;
            const QJsonValue kind = message.payload.value(QStringLiteral("kind"));
            if (!kind.isString())
                throw FormatError(QStringLiteral("Yazdırma mesajında tür yok"), message.id);
            QString jobKind = kind.toString();
            QJsonObject jobPayload = message.payload.value(QStringLiteral("payload")).toObject();
            std::optional<QString> routeId = optionalText(message.payload, QStringLiteral("routeId"));
            std::optional<QString> printerId = optionalText(message.payload, QStringLiteral("printerId"));
            // Without a job id the message id stands in. It is the same when the message is
            // handled again, so the job is not printed twice.
            std::optional<QString> jobId =
                optionalText(message.payload, QStringLiteral("jobId")).value_or(message.id);
            // The handler is held by the frame, so the job completes even if the reader goes.
            const std::shared_ptr<PrintJobHandler> handler = m_printHandler;
            co_await handler->enqueuePrintJob(std::move(jobKind), std::move(jobPayload), std::move(routeId),
                                              std::move(printerId), std::move(jobId));
        } else if (message.type == callType) {
            // Only the caller-ID phone reports calls.
            if (sender->mode != callerMode)
                co_return Outcome::done;
            const QString phone = message.payload.value(QStringLiteral("phone")).toString().trimmed();
            const std::shared_ptr<CallerRingHandler> handler = m_ringHandler;
            // Text with fewer than three digits is not taken as a number: "+90" has two and is
            // ignored.
            if (digitCount(phone) < 3 || !handler)
                co_return Outcome::done;
            const QJsonValue at = message.payload.value(QStringLiteral("at"));
            // Only a time a double holds exactly; anything else is no time.
            const bool usable = at.isDouble() && std::fabs(at.toDouble()) < 9.0e15;
            const std::optional<qint64> atMs =
                usable ? std::optional<qint64>(qint64(at.toDouble())) : std::nullopt;
            std::optional<QString> callId =
                optionalText(message.payload, QStringLiteral("id")).value_or(message.id);
            (void)co_await handler->ring(phone, sender->name, std::move(callId), atMs);
        }
        co_return Outcome::done;
    } catch (...) {
        error = std::current_exception();
    }
    logWarning(QStringLiteral("Bulut mesajı işlenemedi (%1)").arg(message.type), describeException(error));
    // A malformed message counts as done so the cursor moves past it; retrying would stop every
    // later pass at the same place.
    if (isMalformed(error))
        co_return Outcome::done;
    // The empty text stops a second log line, since the failure was logged just above; only the
    // count and the wait change.
    if (self)
        fail({}, std::nullopt, true);
    co_return Outcome::retry;
}

void RelayInbox::fail(const QString& logMessage, const std::optional<QString>& errorText, bool answered)
{
    // A run of silent-server failures is logged once.
    if (!logMessage.isEmpty() && (answered || m_failures == 0))
        logWarning(logMessage, errorText);
    ++m_failures;
    // Failures 1 to 4 give 1, 3, 7 and 15 ticks. From the fifth on the shift stays at 5, so 31 is
    // cut to 30 and a long run of failures cannot overflow it.
    m_ticksToSkip = std::min((1 << std::min(m_failures, 5)) - 1, 30);
}
