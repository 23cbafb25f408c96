#pragma once

// Every database change of online orders: pulled pages merged with what staff queued here, the
// queue of actions for the cloud (and of acknowledgements still owed), accepting an order into
// the till as an online ticket, and closing the tickets of orders that ended on the platform.
// Ticket changes go through the ticket operations, so an online ticket is a ticket like any
// other afterwards.
#include "channels/OnlineOrderMessage.h"
#include "core/errors/Result.h"
#include "data/tables/PendingOrderActionsTable.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AppDatabase;
class Connection;
class LiveQuery;
class QObject;
class SyncWriteContext;
class TicketService;
class TicketTransaction;

// The texts the till writes for online orders, in the device's language.
struct OnlineTillTexts
{
    QString deliveryFee;      // the fee line's name
    QString platformDiscount; // the discount's reason
    QString platformPayment;  // the payment method made for platform payments
    QString cancelledOnPlatform;

    [[nodiscard]] static OnlineTillTexts forLanguage(bool english);
};

// One order of the screens' list.
struct OnlineOrderEntry
{
    OnlineOrderMessage order;
    // Actions the cloud refused; staff may send them again.
    int failedActionCount = 0;
    // Cancelled or rejected on the platform while its ticket holds a payment: the ticket stays
    // open until someone settles it by hand.
    bool needsAttention = false;
};

struct MergedPage
{
    QList<OnlineOrderMessage> acceptedElsewhere; // to take into the till
    QList<OnlineOrderMessage> newOrders;         // seen for the first time as "RECEIVED"
};

class OnlineOrderRepository
{
public:
    // The action word of an acknowledgement still owed to the cloud.
    static constexpr const char* ackAction = "ack";
    static constexpr const char* testTag = "panel-test";
    static constexpr qint64 closeGraceMs = 120'000;

    // `kitchenQueued` runs after a commit that stored kitchen jobs (the print queue's wake-up).
    OnlineOrderRepository(AppDatabase& database,
                          SyncWriteContext& writer,
                          TicketService& tickets,
                          std::function<void()> kitchenQueued = {});

    // --- The service's pass ---

    // The highest order sequence stored (0 before the first page).
    [[nodiscard]] QCoro::Task<qint64> cursor();
    // Merges the page and moves the cursor to `lastSeq` in one transaction: a bad order fails
    // the whole page with nothing stored. A new order not yet acknowledged leaves an
    // acknowledgement in the queue, sent with the queued actions.
    [[nodiscard]] QCoro::Task<MergedPage> storePage(QJsonArray orders, qint64 lastSeq);
    // "PENDING" rows, acknowledgements included, oldest first.
    [[nodiscard]] QCoro::Task<QList<PendingOrderAction>> pendingActions();
    QCoro::Task<void> removeAction(QString actionId);
    QCoro::Task<void> markActionFailed(QString actionId);

    // --- Staff actions ---

    // Moves the order to `status` here at once and queues its action for the cloud; refused
    // ("ORDER_CHANGED") when the stored order no longer offers that step.
    [[nodiscard]] QCoro::Task<Result<void>> applyOrderAction(QString orderId,
                                                             QString status,
                                                             QJsonObject body);
    // Accepts: opens the online ticket unless the order has one (read again inside the
    // transaction, so an out-of-date card cannot open a second one), queues the accept, then
    // sends the lines to the kitchen.
    [[nodiscard]] QCoro::Task<Result<QString>> acceptOrder(QString orderId,
                                                           int prepMinutes,
                                                           OnlineTillTexts texts,
                                                           std::optional<QString> userId);
    // Queues the order's refused actions again.
    QCoro::Task<int> retryFailedActions(QString orderId);

    // --- Till work of the pass ---

    // The order's ticket: the stored one, else a new online ticket sent to the kitchen.
    QCoro::Task<Result<QString>> takeIntoTillOnce(OnlineOrderMessage order,
                                                  OnlineTillTexts texts,
                                                  std::optional<QString> userId);
    // Pays delivered orders' open tickets and voids and cancels those of orders cancelled or
    // rejected at least two minutes ago, each order in one transaction; the number closed.
    QCoro::Task<int> closeFinishedOrderTickets(OnlineTillTexts texts, std::optional<QString> userId);

    [[nodiscard]] QCoro::Task<std::optional<OnlineOrderMessage>> loadOrder(QString orderId);
    // The live orders, newest first, now and after every change.
    LiveQuery* watchOnlineOrders(QObject* receiver,
                                 std::function<void(const QList<OnlineOrderEntry>&)> onList);

    // --- Inside a transaction ---

    static QHash<QString, int> pendingActionCounts(Connection& connection);
    static QString takeIntoTill(TicketTransaction& transaction,
                                const OnlineOrderMessage& order,
                                const OnlineTillTexts& texts,
                                const std::optional<QString>& userId);

private:
    void kitchenWasQueued() const;

    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    TicketService& m_tickets;
    std::function<void()> m_kitchenQueued;
};
