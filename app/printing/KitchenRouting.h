#pragma once

// Kitchen routing: the lines of one send, correction or cancellation become one "KITCHEN" job
// per printer of each print route that prints the event. A product follows its own route, else
// its category's default route; lines without either form one job without route and printer,
// which the worker skips visibly. Runs inside the ticket service's transaction, so the jobs
// exist exactly when the ticket change commits, and writes no replicated row.
#include "data/tables/PrintJobsTable.h"
#include "data/tables/TicketsTable.h"
#include "printing/KitchenItemPayload.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppDatabase;
class Connection;

// The ticket fields a kitchen job carries.
struct KitchenTicketRef
{
    QString ticketNo;
    std::optional<QString> tableId;
    QString type; // the ticket's `type` code
    std::optional<QString> deliveryName;
    std::optional<QString> deliveryPhone;

    [[nodiscard]] static KitchenTicketRef of(const Ticket& ticket);
};

// Stores the jobs on the worker, inside the caller's transaction; returns their ids (none for
// no items). `event` is "ORDER_CREATED" (first send), "ORDER_UPDATED" (later sends and
// corrections) or "ORDER_CANCELLED"; `sentAt` is also the jobs' `created_at`. Database errors
// and a route setting of the wrong shape are thrown, so the caller's change rolls back.
QStringList enqueueKitchenJobs(Connection& connection,
                               const AppDatabase& database,
                               const KitchenTicketRef& ticket,
                               const QString& event,
                               const QList<KitchenItemPayload>& items,
                               qint64 sentAt,
                               const std::optional<QString>& userId);

// The same jobs stored with `status`, returned as stored. A caller that hands the jobs to the
// print worker itself once its transaction commits stores them PRINTING: no pass of the queue
// (which takes PENDING jobs) prints them too, and the worker's start puts PRINTING jobs back to
// PENDING, so a job whose program ended before it printed still prints.
QList<PrintJob> storeKitchenJobs(Connection& connection,
                                 const AppDatabase& database,
                                 const KitchenTicketRef& ticket,
                                 const QString& event,
                                 const QList<KitchenItemPayload>& items,
                                 qint64 sentAt,
                                 const std::optional<QString>& userId,
                                 const QString& status);

// The "KITCHEN" payload: {"ticketNo", "table", "type", "deliveryName", "deliveryPhone",
// "userId", "sentAt", "event", "items"}.
[[nodiscard]] QByteArray kitchenPayloadJson(const KitchenTicketRef& ticket,
                                            const std::optional<QString>& tableName,
                                            const QString& event,
                                            const QList<KitchenItemPayload>& items,
                                            qint64 sentAt,
                                            const std::optional<QString>& userId);
