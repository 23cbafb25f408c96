#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The caller-ID subsystem's answer to an incoming call reported by a paired phone (the hub's
// "/caller/ring") or by the relay mailbox: records the call and looks the caller up. Failures
// reach the caller.
class CallerRingHandler
{
public:
    virtual ~CallerRingHandler() = default;

    // The known caller's name, or none.
    virtual QCoro::Task<std::optional<QString>> ring(QString phone,
                                                     std::optional<QString> sourceName,
                                                     std::optional<QString> callId,
                                                     std::optional<qint64> atMs) = 0;
};
