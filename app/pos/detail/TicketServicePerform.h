#pragma once

// TicketService::perform: the transaction frame of every ticket operation.
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "pos/TicketRefusal.h"
#include "pos/TicketService.h"

#include <type_traits>

template <typename R> QCoro::Task<Result<R>> TicketService::perform(std::function<R(TicketTransaction&)> body)
{
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    std::function<R(Connection&)> job = [&database, &writer, body = std::move(body)](Connection& connection) {
        TicketTransaction transaction(connection, database, writer);
        return body(transaction);
    };
    std::optional<UserError> refusal;
    if constexpr (std::is_void_v<R>) {
        try {
            co_await database.transaction(std::move(job));
        } catch (const TicketRefusal& refused) {
            refusal = refused.error();
        }
        if (refusal)
            co_return Result<void>(std::move(*refusal));
        co_return Result<void>();
    } else {
        std::optional<R> value;
        try {
            value.emplace(co_await database.transaction(std::move(job)));
        } catch (const TicketRefusal& refused) {
            refusal = refused.error();
        }
        if (refusal)
            co_return Result<R>(std::move(*refusal));
        co_return Result<R>(std::move(*value));
    }
}
