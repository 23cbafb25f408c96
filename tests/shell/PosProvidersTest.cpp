// The ticket service a container hands out stays whole for as long as someone holds it, even once
// the container itself has gone (a screen's last write runs on after the screen and its container).
#include "shell/providers/PosProviders.h"

#include "core/enums/EnumCodes.h"
#include "core/enums/TicketStatus.h"
#include "pos/TicketService.h"
#include "support/SeededScope.h"

#include <future>

namespace {

TEST(PosProvidersTest, ATicketWriteQueuedAsTheContainerGoesLandsInTheDevicesName)
{
    SeededScope scope;
    std::shared_ptr<TicketService> tickets = scope.container().shared(ticketServiceProvider);
    const QString ticket =
        awaitTask(tickets->openTicket(TicketType::takeaway, std::nullopt, 1, std::nullopt)).value();

    // The worker is held, so the cancel waits behind it while the container goes.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::function<void(Connection&)> hold = [released](Connection&) { released.wait(); };
    QCoro::Task<void> held = scope.database().run(std::move(hold));
    QCoro::Task<Result<bool>> cancelling = tickets->cancelUntouchedTicket(ticket, std::nullopt);
    scope.reset();
    release.set_value();
    awaitTask(std::move(held));
    EXPECT_TRUE(awaitTask(std::move(cancelling)).value());

    const QList<ResultRow> rows = awaitTask(scope.database().query(
        QStringLiteral("SELECT status, origin_device_id FROM tickets WHERE id = ?"), {ticket}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].at(0).toText(), enumCode(TicketStatus::cancelled));
    EXPECT_EQ(rows[0].at(1).toText(), scope.prefs().stringValue(QStringLiteral("device.id")));
}

} // namespace
