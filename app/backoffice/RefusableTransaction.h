#pragma once

// A transaction whose body may refuse what the user asked for: a Refusal thrown by the body
// rolls back everything it wrote and comes back as the Result's UserError, so a refused save
// leaves nothing half written. Any other exception passes through to the awaiting caller.
#include "core/errors/Result.h"
#include "data/Database.h"

#include <QCoroTask>

#include <exception>
#include <type_traits>
#include <utility>

class Refusal : public std::exception
{
public:
    explicit Refusal(UserError error)
        : m_error(std::move(error))
    {
    }

    [[nodiscard]] const UserError& error() const { return m_error; }
    [[nodiscard]] const char* what() const noexcept override { return "refused"; }

private:
    UserError m_error;
};

template <typename Fn, typename R = std::invoke_result_t<Fn&, Connection&>>
QCoro::Task<Result<R>> refusableTransaction(Database& database, Fn body)
{
    return database.run([body = std::move(body)](Connection& connection) mutable -> Result<R> {
        try {
            if constexpr (std::is_void_v<R>) {
                connection.transaction(body);
                return Result<void>();
            } else {
                return Result<R>(connection.transaction(body));
            }
        } catch (const Refusal& refusal) {
            return Result<R>(refusal.error());
        }
    });
}
