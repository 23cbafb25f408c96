#pragma once

#include "sync/ChangeRecord.h"

#include <QList>

#include <optional>

class Connection;
class RemoteChangeApplier;
class SyncWriteContext;

// How far one page of cloud changes got.
struct CloudApplyResult
{
    int written = 0;
    // The position of the first change refused because its clock runs too far ahead: the
    // changes before it are applied, it and those after it are not.
    std::optional<qsizetype> driftAt;
    qint64 aheadMs = 0;
};

// Applies changes pulled from the cloud, in page order, inside the caller's transaction on the
// database worker. A change is skipped when its table is not replicated, when its change id is
// already in the outbox, or when the stored row's clock is as new or newer; otherwise the whole
// row is written and the change enters the outbox as already SENT to the cloud, so paired
// devices get it from the main register's feed and it is never pushed back. No ticket or
// payment rules apply: the cloud's order wins whenever its clock is newer. A change whose clock
// is more than a minute ahead stops the page there (the caller keeps its cursor before it, so
// the change is pulled again once the clocks agree). Malformed changes throw and the caller's
// transaction rolls back.
CloudApplyResult applyCloudChanges(RemoteChangeApplier& applier,
                                   SyncWriteContext& context,
                                   Connection& connection,
                                   const QList<ChangeRecord>& changes);
