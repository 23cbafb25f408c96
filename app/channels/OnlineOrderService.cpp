#include "channels/OnlineOrderService.h"

#include "channels/OnlineOrderApi.h"
#include "core/async/NextEmission.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudException.h"

#include <QJsonDocument>

namespace {

// Refusals that say nothing about the action itself: a token being renewed, a right not yet
// given, a request that took too long, too many requests. The action waits for a later pass.
bool actionRetryable(const CloudException& error)
{
    const int status = error.status().value_or(0);
    return !error.status() || status >= 500 || status == 401 || status == 403 || status == 408 ||
           status == 429;
}

QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudException& cloud) {
        return cloud.text();
    } catch (...) {
        return describeException(error);
    }
}

} // namespace

OnlineOrderService::OnlineOrderService(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    Q_ASSERT(m_parts.database && m_parts.repository && m_parts.cloud && m_parts.clock && m_parts.scheduler);
}

OnlineOrderService::~OnlineOrderService() { stop(); }

void OnlineOrderService::start()
{
    m_stopped = false;
    if (!m_timer)
        m_timer = m_parts.scheduler->schedule(pollIntervalMs, true, [this] { requestRefresh(); });
    requestRefresh();
}

void OnlineOrderService::stop()
{
    m_stopped = true;
    m_timer.reset();
}

void OnlineOrderService::requestRefresh() { detachTask(refresh()); }

QCoro::Task<void> OnlineOrderService::refresh()
{
    if (m_state.running) {
        // The running pass may have read its page before what woke this request: one more
        // pass follows it.
        m_passAgain = true;
        co_await nextEmission(this, &OnlineOrderService::passFinished);
        co_return;
    }
    co_await runPass();
}

QCoro::Task<std::optional<QString>> OnlineOrderService::actingUser()
{
    if (m_parts.signedInUser) {
        if (std::optional<QString> user = m_parts.signedInUser())
            co_return user;
    }
    const SqlValue first = co_await m_parts.database->queryValue(QStringLiteral(
        "SELECT id FROM users WHERE is_active = 1 AND deleted_at IS NULL ORDER BY sort_order LIMIT 1"));
    if (first.isNull())
        co_return std::nullopt;
    co_return first.toText();
}

QCoro::Task<void> OnlineOrderService::runPass()
{
    const QPointer<OnlineOrderService> self(this);
    OnlineOrderServiceState running = m_state;
    running.running = true;
    setState(running);

    std::exception_ptr failure;
    bool reached = true;
    try {
        co_await flushPendingActions();
        if (self)
            co_await pullOrders(self);
    } catch (const CloudException& error) {
        if (error.status())
            failure = std::current_exception();
        else
            reached = false; // offline: what works offline still runs
        if (!error.status() && self) {
            OnlineOrderServiceState offline = m_state;
            offline.lastError = error.text();
            m_state = offline;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure)
        co_await closeFinished();
    if (!self)
        co_return;

    OnlineOrderServiceState done = m_state;
    done.running = false;
    if (failure) {
        done.connected = false;
        done.lastError = errorText(failure);
        logWarning(QStringLiteral("Online sipariş eşitlemesi başarısız"), *done.lastError);
    } else if (reached) {
        done.connected = true;
        done.lastError.reset();
        done.lastSuccessAt = m_parts.clock->nowMs();
    } else {
        done.connected = false;
    }
    setState(done);
    emit passFinished();
    if (self && m_passAgain && !m_stopped) {
        m_passAgain = false;
        requestRefresh();
    }
}

QCoro::Task<void> OnlineOrderService::flushPendingActions()
{
    // The service may be dropped (the device mode or the cloud settings changed) while this
    // waits for the database: nothing of it is touched then, and the actions stay owed.
    const QPointer<OnlineOrderService> self(this);
    OnlineOrderRepository* repository = m_parts.repository;
    const QList<PendingOrderAction> actions = co_await repository->pendingActions();
    for (const PendingOrderAction& action : actions) {
        if (!self)
            co_return;
        const QJsonObject body = action.payloadJson
                                     ? QJsonDocument::fromJson(action.payloadJson->toUtf8()).object()
                                     : QJsonObject();
        const bool ack = action.action == QLatin1String(OnlineOrderRepository::ackAction);
        std::optional<QString> refused;
        try {
            co_await postOrderAction(*m_parts.cloud, action.onlineOrderId, action.action, body);
        } catch (const CloudException& error) {
            if (actionRetryable(error))
                throw; // stays queued, before every newer action
            refused = error.text();
        }
        // A refused acknowledgement is dropped: nothing else depends on it.
        if (refused && !ack) {
            logWarning(QStringLiteral("Online sipariş aksiyonu reddedildi (") + action.action +
                           QLatin1Char(' ') + action.onlineOrderId + QLatin1Char(')'),
                       *refused);
            co_await repository->markActionFailed(action.id);
            continue;
        }
        co_await repository->removeAction(action.id);
    }
}

QCoro::Task<void> OnlineOrderService::pullOrders(QPointer<OnlineOrderService> self)
{
    qint64 since = co_await m_parts.repository->cursor();
    for (int page = 0; page < maxPagesPerPass && self; ++page) {
        // Whatever woke a refresh until now is in the page fetched next.
        m_passAgain = false;
        const OnlineOrderPage fetched = co_await fetchOnlineOrderPage(*m_parts.cloud, since);
        if (!self)
            co_return;
        const MergedPage merged = co_await m_parts.repository->storePage(fetched.orders, fetched.lastSeq);
        if (!self)
            co_return;
        // Announced once the page is stored: an acknowledgement that fails now is owed, and sent
        // by a later pass, but nobody misses the order.
        if (!m_stopped) {
            for (const OnlineOrderMessage& order : merged.newOrders)
                emit newOrder(order);
        }
        if (!merged.acceptedElsewhere.isEmpty()) {
            const std::optional<QString> user = co_await actingUser();
            for (const OnlineOrderMessage& order : merged.acceptedElsewhere) {
                if (!self || !user)
                    break;
                try {
                    const Result<QString> taken =
                        co_await m_parts.repository->takeIntoTillOnce(order, m_parts.tillTexts(), user);
                    if (!taken)
                        logWarning(QStringLiteral("Platformda kabul edilen sipariş kasaya alınamadı (") +
                                       order.id() + QLatin1Char(')'),
                                   taken.error().turkish);
                } catch (...) {
                    logWarning(QStringLiteral("Platformda kabul edilen sipariş kasaya alınamadı (") +
                                   order.id() + QLatin1Char(')'),
                               describeException(std::current_exception()));
                }
            }
        }
        if (!self)
            co_return;
        co_await flushPendingActions(); // the acknowledgements of this page
        if (!self)
            co_return;
        since = fetched.lastSeq;
        // A wake-up while this page was stored (realtime telling of the next order) is answered
        // by the next page at once rather than by a pass of its own after the closing work.
        if (!fetched.hasMore && !m_passAgain)
            break;
    }
}

QCoro::Task<void> OnlineOrderService::closeFinished()
{
    const QPointer<OnlineOrderService> self(this);
    try {
        const std::optional<QString> user = co_await actingUser();
        if (!self || !user)
            co_return;
        co_await m_parts.repository->closeFinishedOrderTickets(m_parts.tillTexts(), user);
    } catch (...) {
        logWarning(QStringLiteral("Biten online siparişlerin adisyonları kapatılamadı"),
                   describeException(std::current_exception()));
    }
}

void OnlineOrderService::setState(OnlineOrderServiceState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}
