#pragma once

// Runs one ticket action (payment, split, move, merge) under the ticket-edit locks of the tickets
// it touches, so that no other device starts such an action on them meanwhile. Every lock taken
// is released when the action ends, whatever its outcome; a lock held elsewhere refuses the
// action with TICKET_LOCKED naming the holder, and the action does not run.
#include "core/errors/Result.h"
#include "pos/TicketErrors.h"
#include "sync/locks/TicketLockService.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

template <typename T>
QCoro::Task<Result<T>> withTicketLocks(TicketLockService& locks,
                                       QStringList ticketIds,
                                       QString holderName,
                                       std::function<QCoro::Task<Result<T>>()> action)
{
    QStringList held;
    std::optional<UserError> refusal;
    std::exception_ptr failure;
    for (const QString& ticketId : ticketIds) {
        try {
            const LockResult lock = co_await locks.acquire(ticketId, holderName);
            if (!lock.granted) {
                refusal = ticketErrors::ticketLocked(lock.holderName.value_or(QStringLiteral("—")));
                break;
            }
            held.append(ticketId);
        } catch (...) {
            failure = std::current_exception();
            break;
        }
    }
    std::optional<Result<T>> result;
    if (!refusal && !failure) {
        try {
            result.emplace(co_await action());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    for (const QString& ticketId : held)
        co_await locks.release(ticketId);
    if (failure)
        std::rethrow_exception(failure);
    if (refusal)
        co_return Result<T>(std::move(*refusal));
    co_return std::move(*result);
}

template <typename T>
QCoro::Task<Result<T>> withTicketLock(TicketLockService& locks,
                                      QString ticketId,
                                      QString holderName,
                                      std::function<QCoro::Task<Result<T>>()> action)
{
    return withTicketLocks<T>(locks, QStringList{std::move(ticketId)}, std::move(holderName),
                              std::move(action));
}
