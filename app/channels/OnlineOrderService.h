#pragma once

// The main register's online-order synchroniser: every 15 s, on the realtime "online-order"
// event and after each staff action, one pass sends the queued actions and owed
// acknowledgements oldest first, pulls the new pages of orders from the "ONLINE" cursor,
// announces the orders that arrived, takes the ones accepted on the platform into the till and
// closes the tickets of finished orders. One pass at a time: a trigger during a pass joins it.
// What ended the last pass stays in `state()` for the screens.
#include "channels/OnlineOrderMessage.h"
#include "channels/OnlineOrderRepository.h"
#include "core/time/Clock.h"
#include "core/time/Scheduler.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class CloudClient;

struct OnlineOrderServiceState
{
    bool connected = false;              // the last pass reached the cloud
    std::optional<QString> lastError;    // why the last pass failed; none after a good one
    std::optional<qint64> lastSuccessAt; // epoch ms
    bool running = false;

    friend bool operator==(const OnlineOrderServiceState&, const OnlineOrderServiceState&) = default;
};

class OnlineOrderService : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 pollIntervalMs = 15'000;
    // Pages one pass pulls at most; a cloud that always says there is more cannot hold it.
    static constexpr int maxPagesPerPass = 50;

    struct Parts
    {
        AppDatabase* database = nullptr;
        OnlineOrderRepository* repository = nullptr;
        std::unique_ptr<CloudClient> cloud;
        // The signed-in user, when there is one.
        std::function<std::optional<QString>()> signedInUser;
        // The till's texts in the device's language.
        std::function<OnlineTillTexts()> tillTexts;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<Scheduler> scheduler;
    };

    explicit OnlineOrderService(Parts parts, QObject* parent = nullptr);
    ~OnlineOrderService() override;

    // Arms the timer (once) and starts a pass.
    void start();
    // No timer; a running pass finishes its database work but announces nothing more.
    void stop();
    // Starts a pass, or joins the running one; completes when that pass ends. Never throws.
    QCoro::Task<void> refresh();
    // The same without waiting.
    void requestRefresh();

    [[nodiscard]] const OnlineOrderServiceState& state() const { return m_state; }
    [[nodiscard]] CloudClient& cloud() const { return *m_parts.cloud; }
    [[nodiscard]] OnlineOrderRepository& repository() const { return *m_parts.repository; }
    // The user the service writes tickets in: the signed-in one, else the first active user.
    QCoro::Task<std::optional<QString>> actingUser();

signals:
    // An order seen for the first time as "RECEIVED", once its page is stored.
    void newOrder(const OnlineOrderMessage& order);
    void stateChanged();
    void passFinished();

private:
    QCoro::Task<void> runPass();
    QCoro::Task<void> flushPendingActions();
    QCoro::Task<void> pullOrders(QPointer<OnlineOrderService> self);
    QCoro::Task<void> closeFinished();
    void setState(OnlineOrderServiceState state);

    Parts m_parts;
    std::unique_ptr<ScheduledTimer> m_timer;
    OnlineOrderServiceState m_state;
    bool m_stopped = false;
    // A refresh was asked for while a pass ran.
    bool m_passAgain = false;
};
