#pragma once

// Applies changes that arrive from other devices, last writer wins on the clock. Each change is
// refused alone, with its reason, when its table is not replicated, when its clock is too far
// ahead or cannot be followed, when its row does not carry its clock, when a value does not fit
// its column or when the row belongs to another branch. On the main register (hub mode) it also
// refuses what the sending device may not do (SyncRules; each refusal leaves a `conflicts` row
// and re-stamps the main register's own state so the sender converges on it), skips change ids it
// has applied before, and queues every applied change for the cloud. Two rows of different ids
// holding one unique key are settled the same way on every device: the later clock keeps the key,
// and a `conflicts` row records the other. Anything malformed (a bad clock text, a column the
// table does not declare, a missing required value) fails the whole batch and nothing of it is
// written.
#include "core/enums/DeviceMode.h"
#include "core/time/Clock.h"
#include "data/DataFwd.h"
#include "sync/ChangeRecord.h"
#include "sync/PushResponse.h"
#include "sync/SyncRules.h"

#include <QCoroTask>
#include <QList>

#include <memory>

class SyncWriteContext;

// Where a pulled page comes from.
enum class PulledFeed
{
    mainRegister, // a device reads the main register's feed
    cloud         // the main register reads the cloud's feed
};

// How far a pulled page got.
struct PulledPageResult
{
    int written = 0; // the rows written
    // The changes refused alone, with their reasons; the page went on after each.
    QList<RejectedChange> refused;
    // The position of the first change refused because its clock runs too far ahead: the changes
    // before it are applied, it and those after it are not.
    std::optional<qsizetype> driftAt;
    qint64 aheadMs = 0;
};

// Logs each change of a pulled page that was refused alone, with its reason, as a warning naming
// `feed`: nothing else keeps a trace of it.
void logRefusedChanges(const QString& feed, const QList<RejectedChange>& refused);

class RemoteChangeApplier
{
public:
    // The database and the context must outlive the tasks the applier starts.
    RemoteChangeApplier(AppDatabase& database,
                        SyncWriteContext& context,
                        bool hubMode,
                        std::shared_ptr<const Clock> clock,
                        SyncRules rules = SyncRules::standard());
    ~RemoteChangeApplier();
    RemoteChangeApplier(const RemoteChangeApplier&) = delete;
    RemoteChangeApplier& operator=(const RemoteChangeApplier&) = delete;

    [[nodiscard]] bool hubMode() const;

    // The batch in one transaction, in list order: every accepted write, conflict row, clock
    // store and outbox row commits together, or none does. `senderMode` is the pushing device's
    // mode on the main register, hub for the main register's own feed.
    QCoro::Task<PushResponse> applyIncomingChanges(QList<ChangeRecord> changes,
                                                   DeviceMode senderMode = DeviceMode::hub);
    // The same on the database worker, inside the caller's transaction, which takes the batch
    // whole or not at all.
    PushResponse applyIncomingChangesIn(Connection& connection,
                                        const QList<ChangeRecord>& changes,
                                        DeviceMode senderMode);

    // On the database worker, inside the caller's transaction: a pulled page, in page order, each
    // change checked and refused alone as a pushed one is, but under no table rules (the feed's
    // order wins whenever its clock is newer). The page stops at the first change whose clock runs
    // too far ahead, so that the caller keeps its cursor before it and pulls it again once the
    // clocks agree. From the cloud, a change id the outbox holds is skipped and each written change
    // enters the outbox as already sent to the cloud: paired devices get it from the main
    // register's feed and it is never pushed back. Malformed changes throw.
    PulledPageResult applyPulledPage(Connection& connection,
                                     const QList<ChangeRecord>& changes,
                                     PulledFeed feed);

private:
    struct State; // shared with the worker jobs

    std::shared_ptr<State> m_state;
};
