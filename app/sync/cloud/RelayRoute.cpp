/*
 * Sends a device's pushes and print jobs as relay messages and pulls the cloud's feed, all through
 * one CloudClient made on demand from the stored credentials. syncOnce passes the route itself to
 * SyncTransfers, which calls back into push, forwardPrintJob and pull. A failure there or in
 * checkHubOnline sets m_hubOnline to false, drops the credentials if the cloud refused them, and
 * is then thrown on. Sends and status checks refresh m_hubOnline; a pull leaves it alone.
 */
#include "sync/cloud/RelayRoute.h"

#include "sync/HubException.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudException.h"
#include "sync/cloud/RelayApi.h"
#include "sync/device/SyncTransfers.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

bool refusesRelayCredentials(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudException& e) {
        return e.refusesCredentials() || e.code() == QLatin1String("HUB_ONLY");
    } catch (...) {
        return false;
    }
}

QJsonValue optionalText(const std::optional<QString>& text)
{
    // Absent text becomes a JSON null, which the mailbox reader takes as none because it accepts
    // only strings.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

RelayRoute::RelayRoute(RelayConfigStore& store, std::shared_ptr<Scheduler> scheduler)
    : m_store(store)
    , m_scheduler(std::move(scheduler))
{
}

RelayRoute::~RelayRoute() = default;

QString RelayRoute::peer() const { return QStringLiteral("CLOUD"); }

CloudClient& RelayRoute::client()
{
    const std::optional<RelayConfig> config = m_store.get();
    if (!config)
        throw HubException(QStringLiteral("CLOUD_NOT_LINKED"));
    // A changed URL or token replaces the client, so the returned reference holds only until the
    // next rebuild or unlink().
    if (!m_client || m_clientConfig != config) {
        m_client =
            std::make_unique<CloudClient>(config->url, config->token, QStringLiteral("tr"), m_scheduler);
        m_clientConfig = config;
    }
    return *m_client;
}

QCoro::Task<void> RelayRoute::syncOnce(SyncTransfers& transfers, std::function<void(qint64)> onServerTime)
{
    (void)client(); // no credentials: fail before any transfer
    std::exception_ptr error;
    try {
        co_await transfers.run(*this, std::move(onServerTime));
    } catch (...) {
        // C++ allows no co_await inside a catch block, so the error is kept and dealt with after
        // it.
        error = std::current_exception();
    }
    if (!error)
        co_return;
    m_hubOnline = false;
    co_await dropIfRefused(error);
    std::rethrow_exception(error);
}

QCoro::Task<bool> RelayRoute::checkHubOnline()
{
    if (!m_store.get()) {
        m_hubOnline = false;
        co_return false;
    }
    std::exception_ptr error;
    try {
        m_hubOnline = co_await relayStatus(client());
        co_return m_hubOnline;
    } catch (...) {
        error = std::current_exception();
    }
    m_hubOnline = false;
    co_await dropIfRefused(error);
    std::rethrow_exception(error);
}

QCoro::Task<void> RelayRoute::link(QString baseUrl, QString token)
{
    // The old client may stay: client() compares the stored credentials with m_clientConfig and
    // rebuilds on the next use.
    auto writing = m_store.set(RelayConfig{std::move(baseUrl), std::move(token)});
    co_await std::move(writing);
}

std::optional<SyncError> RelayRoute::classify(const std::exception_ptr& error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudException& e) {
        // No status or 503 is worth another try, while 404 is not.
        const bool retryable = !e.status() || *e.status() >= 500;
        return SyncError{e.code(), retryable, refusesRelayCredentials(error)};
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<void> RelayRoute::unlink()
{
    m_client.reset();
    m_clientConfig.reset();
    m_hubOnline = false;
    co_await m_store.set(std::nullopt);
}

QCoro::Task<void> RelayRoute::dropIfRefused(std::exception_ptr error)
{
    if (refusesRelayCredentials(error))
        co_await unlink();
}

QCoro::Task<PushOutcome> RelayRoute::push(PushRequest request)
{
    // Sending the same batch again gives the same id and counts as a duplicate. A batch starting
    // at c1 that grew from 3 to 4 changes goes from "push:c1:3" to "push:c1:4" and is sent as new.
    const QString id = QStringLiteral("push:%1:%2")
                           .arg(request.changes.isEmpty() ? QString() : request.changes.first().changeId)
                           .arg(request.changes.size());
    const QJsonObject payload = QJsonDocument::fromJson(request.toJson()).object();
    auto sending = sendRelayMessage(client(), id, payload, QStringLiteral("sync.push"));
    const RelaySendResult result = co_await std::move(sending);
    m_hubOnline = result.hubOnline;
    // The main register handles the message later, so there is no answer from it to pass on here.
    co_return PushOutcome{};
}

QCoro::Task<void> RelayRoute::forwardPrintJob(PrintJobForward job)
{
    // RelayInbox::dispatch reads these keys by name; without a string "kind" it skips the job as
    // malformed.
    const QJsonObject payload{{QStringLiteral("jobId"), job.jobId},
                              {QStringLiteral("kind"), job.kind},
                              {QStringLiteral("routeId"), optionalText(job.routeId)},
                              {QStringLiteral("printerId"), optionalText(job.printerId)},
                              {QStringLiteral("payload"), job.payload}};
    auto sending =
        sendRelayMessage(client(), QStringLiteral("print:") + job.jobId, payload, QStringLiteral("print"));
    const RelaySendResult result = co_await std::move(sending);
    m_hubOnline = result.hubOnline;
}

QCoro::Task<PullResponse> RelayRoute::pull(qint64 since) { co_return co_await client().pull(since); }
