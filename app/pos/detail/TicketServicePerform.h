#pragma once

// TicketService::perform: the transaction frame of every ticket operation.
#include "pos/RefusableTransaction.h"
#include "pos/TicketService.h"

template <typename R> QCoro::Task<Result<R>> TicketService::perform(std::function<R(TicketTransaction&)> body)
{
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction<R>(database,
                                   [&database, &writer, body = std::move(body)](Connection& connection) {
                                       TicketTransaction transaction(connection, database, writer);
                                       return body(transaction);
                                   });
}
