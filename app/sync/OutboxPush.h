#pragma once

#include "sync/OutboxTarget.h"
#include "sync/PushRequest.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class AppDatabase;

// What the receiver said to one pushed batch: the refused change ids with their reasons, and
// its clock when it told it.
struct PushOutcome
{
    QHash<QString, QString> rejected;
    std::optional<qint64> serverTime;
};

using PushSender = std::function<QCoro::Task<PushOutcome>(PushRequest request)>;

inline constexpr int outboxPushBatchSize = 200;

// Pushes the pending outbox rows addressed to `target` as `deviceId`'s,
// oldest first, in batches of 200 through `send`. After each answer, in one transaction, every
// row of the batch counts one more attempt and becomes REJECTED when refused, SENT otherwise
// (also when the answer names it nowhere). A row refused for "CLOCK_DRIFT" stays PENDING and is
// not read again in this push, which then ends with ClockDriftRefusal once the other rows are
// through. A failure of `send` leaves its batch PENDING with its attempts unchanged and
// propagates. `keepGoing`, when given, is asked after every wait; on false the push ends there.
QCoro::Task<void> pushPendingOutbox(AppDatabase& database,
                                    OutboxTarget target,
                                    QString deviceId,
                                    PushSender send,
                                    std::function<bool()> keepGoing = {});
