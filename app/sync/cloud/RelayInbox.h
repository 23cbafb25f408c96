#pragma once

#include "core/time/Scheduler.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class CallerRingHandler;
class CloudClient;
class HubServer;
class Preferences;
class PrintJobHandler;
struct RelayMessage;

// The main register's relay mailbox reader. Every 10 s, and at once on the realtime "relay"
// event, it reads the mailbox from the position in the preference "relay.inboxSeq" and carries
// out each message from an active paired device as if it had come over the local network:
// "sync.push" through the hub's relayed push, "print" into the print queue, "call" to the
// caller-ID handler. Each message's position is stored right after it is handled.
//
// A message whose payload is malformed is logged and skipped. Any other failure in handling a
// message (a database error in a relayed push, a failed print enqueue, a push the main
// register refused for clock drift) ends the pass before that message's position is stored,
// so the next pass handles it again; handling twice is safe because change ids and print job
// ids are deduplicated. After failed passes the reader skips 1, 3, 7, 15, then 30 ticks.
//
// The hub server and the preferences must outlive the reader.
class RelayInbox : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 tickMs = 10'000;
    static constexpr const char* cursorKey = "relay.inboxSeq";

    RelayInbox(std::unique_ptr<CloudClient> client,
               Preferences& prefs,
               HubServer& hub,
               std::shared_ptr<PrintJobHandler> printHandler,
               std::shared_ptr<CallerRingHandler> ringHandler, // none: calls are ignored
               std::shared_ptr<Scheduler> scheduler,
               QObject* parent = nullptr);
    ~RelayInbox() override;

    // Arms the 10 s tick (unless armed) and runs one pass.
    void start();
    void stop();
    // One pass over the mailbox; returns how many messages it handled. A call during a pass
    // returns 0 at once and the running pass reads the mailbox once more.
    QCoro::Task<int> process();
    // process without waiting for it.
    void requestPass();

    [[nodiscard]] int failureCount() const { return m_failures; }
    [[nodiscard]] int ticksToSkip() const { return m_ticksToSkip; }
    [[nodiscard]] qint64 cursor() const;

signals:
    // The cloud refused the main register's token.
    void credentialsRefused();

private:
    enum class Outcome
    {
        done,  // handled, ignored or skipped as malformed: its position is stored
        retry, // failed: the pass ends and the message is handled again
    };

    QCoro::Task<Outcome> dispatch(RelayMessage message, QPointer<RelayInbox> self);
    void onTick();
    // Counts a failed pass and sets the ticks to skip; logs `logMessage` unless empty.
    void fail(const QString& logMessage, const std::optional<QString>& errorText, bool answered);

    std::unique_ptr<CloudClient> m_client;
    Preferences& m_prefs;
    HubServer& m_hub;
    std::shared_ptr<PrintJobHandler> m_printHandler;
    std::shared_ptr<CallerRingHandler> m_ringHandler;
    std::shared_ptr<Scheduler> m_scheduler;

    std::unique_ptr<ScheduledTimer> m_timer;
    bool m_busy = false;
    bool m_rerun = false;
    int m_failures = 0;
    int m_ticksToSkip = 0;
};
