#pragma once

// Work on the database worker that may refuse with a TicketRefusal: the refusal rolls the
// transaction back and comes back as the Result's error; any other failure is thrown to the caller.
#include "core/errors/Result.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "pos/TicketRefusal.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <type_traits>

// A body that runs its own transaction (and may do more on the worker after the commit).
template <typename R>
QCoro::Task<Result<R>> refusableRun(AppDatabase& database, std::function<R(Connection&)> body)
{
    std::optional<UserError> refusal;
    if constexpr (std::is_void_v<R>) {
        try {
            co_await database.run(std::move(body));
        } catch (const TicketRefusal& refused) {
            refusal = refused.error();
        }
        if (refusal)
            co_return Result<void>(std::move(*refusal));
        co_return Result<void>();
    } else {
        std::optional<R> value;
        try {
            value.emplace(co_await database.run(std::move(body)));
        } catch (const TicketRefusal& refused) {
            refusal = refused.error();
        }
        if (refusal)
            co_return Result<R>(std::move(*refusal));
        co_return Result<R>(std::move(*value));
    }
}

// A body run inside one transaction.
template <typename R>
QCoro::Task<Result<R>> refusableTransaction(AppDatabase& database, std::function<R(Connection&)> body)
{
    return refusableRun<R>(
        database, [body = std::move(body)](Connection& connection) { return connection.transaction(body); });
}
