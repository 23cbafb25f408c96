/*
 * Adapts the hub client to the transport interface the transfers use, turning its push response
 * into an outcome and checking pulled pages. Each call holds its own reference to the client, so
 * the client stays alive while the call is suspended.
 */
#include "sync/engine/LanRoute.h"

#include "sync/PullPageCheck.h"
#include "sync/client/HubClient.h"

LanRoute::LanRoute(std::shared_ptr<HubClient> client)
    : m_client(std::move(client))
{
}

QString LanRoute::peer() const { return QStringLiteral("HUB"); }

QCoro::Task<PushOutcome> LanRoute::push(PushRequest request)
{
    const std::shared_ptr<HubClient> client = m_client;
    const PushResponse response = co_await client->push(std::move(request));
    PushOutcome outcome;
    // Keyed by change id, so the reason for a refused change can be looked up directly.
    for (const RejectedChange& rejected : response.rejected)
        outcome.rejected.insert(rejected.changeId, rejected.reason);
    outcome.serverTime = response.serverTime;
    co_return outcome;
}

QCoro::Task<void> LanRoute::forwardPrintJob(PrintJobForward job)
{
    const std::shared_ptr<HubClient> client = m_client;
    // The client takes the printer id before the route id, the reverse of the struct's order.
    co_await client->forwardPrint(std::move(job.jobId), std::move(job.kind), std::move(job.payload),
                                  std::move(job.printerId), std::move(job.routeId));
}

QCoro::Task<PullResponse> LanRoute::pull(qint64 since)
{
    const std::shared_ptr<HubClient> client = m_client;
    PullResponse page = co_await client->pull(since);
    checkPullPage(page, since, HubClient::pullLimit);
    co_return page;
}
