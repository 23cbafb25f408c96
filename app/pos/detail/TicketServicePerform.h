#pragma once

// TicketService::perform: the transaction frame of every ticket operation. Right after the commit,
// still on the worker, the snapshot an operation kept goes to the service's snapshots; back on the
// UI thread, the kitchen jobs it stored go to the print worker.
#include "pos/RefusableTransaction.h"
#include "pos/TicketService.h"

#include <type_traits>

template <typename R> QCoro::Task<Result<R>> TicketService::perform(std::function<R(TicketTransaction&)> body)
{
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    const std::optional<quint64> claim = kitchenHandOverClaim();
    std::shared_ptr<QList<PrintJob>> printJobs = claim ? std::make_shared<QList<PrintJob>>() : nullptr;
    QCoro::Task<Result<R>> work =
        refusableRun<R>(database,
                        [&database, &writer, snapshots = m_snapshots, numbers = m_numbers, printJobs,
                         body = std::move(body)](Connection& connection) -> R {
                            TicketTransaction transaction(connection, database, writer, snapshots.get());
                            transaction.drawTicketNumbersWith(numbers.get());
                            if (printJobs)
                                transaction.handKitchenJobsToPrinter();
                            const auto committed = [&] {
                                transaction.commitKeptSnapshot();
                                if (printJobs)
                                    *printJobs = transaction.takeKitchenJobs();
                            };
                            if constexpr (std::is_void_v<R>) {
                                connection.transaction([&](Connection&) { body(transaction); });
                                committed();
                            } else {
                                R result =
                                    connection.transaction([&](Connection&) { return body(transaction); });
                                committed();
                                return result;
                            }
                        });
    if (!printJobs)
        return work;
    return printAfterCommit<R>(std::move(work), std::move(printJobs), *claim);
}

template <typename R>
QCoro::Task<Result<R>> TicketService::printAfterCommit(QCoro::Task<Result<R>> work,
                                                       std::shared_ptr<QList<PrintJob>> jobs,
                                                       quint64 claim)
{
    Result<R> result = co_await std::move(work);
    // A refusal or a failure committed nothing and left no job.
    if (!jobs->isEmpty())
        printCommitted(std::move(*jobs), claim);
    co_return result;
}
