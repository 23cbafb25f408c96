#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

// Where print jobs that reach the main register from other devices go (the hub's "/print" and
// the relay mailbox's "print" messages): the printing subsystem stores each job under its id,
// once however often it arrives, and prints it. Failures reach the caller.
class PrintJobHandler
{
public:
    virtual ~PrintJobHandler() = default;

    // Without a job id a new id is made.
    virtual QCoro::Task<void> enqueuePrintJob(QString kind,
                                              QJsonObject payload,
                                              std::optional<QString> routeId,
                                              std::optional<QString> printerId,
                                              std::optional<QString> jobId) = 0;
};
