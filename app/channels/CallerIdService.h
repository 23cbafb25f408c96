#pragma once

// Calls reported by the caller-ID phone paired with the main register: each becomes one row of
// the replicated `incoming_calls`, which every device shows with what is known about the caller
// (the delivery contacts and the credit customers), until staff dismiss it or start a takeaway
// ticket from it.
#include "core/errors/Result.h"
#include "data/tables/IncomingCallsTable.h"
#include "pos/CallerMatch.h"
#include "sync/CallerRingHandler.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class Clock;
class Connection;
class LiveQuery;
class QObject;
class SyncWriteContext;

// One open call with its caller, when anyone matches.
struct IncomingCallEntry
{
    IncomingCall call;
    std::optional<CallerMatch> match;

    friend bool operator==(const IncomingCallEntry&, const IncomingCallEntry&) = default;
};

// The calls a screen shows at `nowMs` out of a newest-first list: those younger than three
// minutes, at most the three newest.
[[nodiscard]] QList<IncomingCallEntry> visibleCalls(const QList<IncomingCallEntry>& newestFirst,
                                                    qint64 nowMs);

class CallerIdService final : public CallerRingHandler
{
public:
    // Two reports of one phone key at most this far apart are one call.
    static constexpr qint64 sameCallWindowMs = 30'000;
    // How long a call is offered on the screens.
    static constexpr qint64 recentCallMs = 180'000;
    // The most calls shown at once.
    static constexpr qsizetype shownCalls = 3;
    // Below this many digits a phone matches nobody.
    static constexpr qsizetype matchDigits = 7;

    CallerIdService(AppDatabase& database, SyncWriteContext& writer, std::shared_ptr<const Clock> clock);

    // The contact and the customer of the phone's key, merged; none below seven digits.
    [[nodiscard]] QCoro::Task<std::optional<CallerMatch>> lookupCaller(QString phone);

    // The stored call's id. A report whose call id is stored, or whose phone key was reported
    // within 30 s of its time, is the call already stored; a time in the future becomes now.
    QCoro::Task<QString> recordIncomingCall(QString phone,
                                            std::optional<QString> callId,
                                            std::optional<qint64> atMs,
                                            std::optional<QString> sourceName);

    // The open calls of the last three minutes (from the moment of this call), newest first, now
    // and after every change of `incoming_calls`, `delivery_contacts` or `customers`.
    LiveQuery* watchRecentCalls(QObject* receiver,
                                std::function<void(const QList<IncomingCallEntry>&)> onList);

    QCoro::Task<void> dismissIncomingCall(QString callId);

    // Opens a takeaway ticket for the user with the call's customer and delivery details (the
    // confirmed texts, else what the lookup knows), saves the contact and closes the call, all
    // in one transaction. Refused with "NOT_SIGNED_IN" without a user.
    QCoro::Task<Result<QString>> startTakeawayFromCall(QString callId,
                                                       QString phone,
                                                       QString name,
                                                       QString address,
                                                       std::optional<QString> userId);

    // The hub's "/caller/ring" and the relay's "call" messages: records the call, answers the
    // caller's name.
    QCoro::Task<std::optional<QString>> ring(QString phone,
                                             std::optional<QString> sourceName,
                                             std::optional<QString> callId,
                                             std::optional<qint64> atMs) override;

    // --- On the database worker ---

    [[nodiscard]] static std::optional<CallerMatch> lookupCaller(Connection& connection,
                                                                 const AppDatabase& database,
                                                                 const QString& phone);

private:
    struct RecordedCall
    {
        QString id;
        std::optional<CallerMatch> match; // only when asked for
    };
    QCoro::Task<RecordedCall> recordCall(QString phone,
                                         std::optional<QString> callId,
                                         std::optional<qint64> atMs,
                                         std::optional<QString> sourceName,
                                         bool withCaller);
    void rememberAlias(const QString& reportedId, const QString& storedId);

    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    std::shared_ptr<const Clock> m_clock;
    // Reported call ids that were folded into another stored call: a late second report of the
    // same id finds its call whatever time it brings.
    QHash<QString, QString> m_aliases;
    QQueue<QString> m_aliasOrder;
};
