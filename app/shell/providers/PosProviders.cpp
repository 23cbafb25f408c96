/*
 * Builds the services behind the order and floor screens: tickets, their snapshots and edit locks,
 * delivery contacts, floor plan and reservations. The ticket service is the centre: it writes
 * through the sync context, passes kitchen jobs to the print runner and feeds the snapshot watch.
 * Lifetimes matter here, since some holders may outlive the container; those objects carry shared
 * pointers to what they use.
 */
#include "shell/providers/PosProviders.h"

#include "core/time/Clock.h"
#include "core/time/QtScheduler.h"
#include "core/time/Scheduler.h"
#include "core/time/SystemClock.h"
#include "pos/DeliveryContactRepository.h"
#include "pos/FloorRepository.h"
#include "pos/ReservationRepository.h"
#include "pos/TicketService.h"
#include "printing/PrintingServices.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/DeviceTicketLocks.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/SyncProviders.h"
#include "sync/locks/TicketLockService.h"

const Provider<TicketService> ticketServiceProvider{
    "ticketServiceProvider", [](ProviderContainer& container) {
        // A holder of the service may run a ticket write after the container has gone (the order
        // screen, as it closes, cancels the ticket it left untouched), so the service keeps the
        // writer and the print worker it borrows alive for as long as it lives.
        std::shared_ptr<SyncWriteContext> writer = container.shared(writeContextProvider);
        std::shared_ptr<PrintingServices> printing = container.shared(printingServicesProvider);
        // The deleter's captures do the keeping: it deletes the service first, and its own copies
        // of the writer and printing pointers go only afterwards. The plain runner pointer set
        // below stays valid for the same reason. With a default deleter, both could be destroyed
        // while the service is still in use.
        auto tickets =
            std::shared_ptr<TicketService>(new TicketService(container.read(appDatabaseProvider), *writer),
                                           [writer, printing](TicketService* service) { delete service; });
        // Kitchen jobs go straight to this device's print worker while it runs.
        tickets->printKitchenJobsWith(&printing->runner());
        return tickets;
    }};

const Provider<TicketSnapshotWatch> ticketSnapshotProvider{
    "ticketSnapshotProvider", [](ProviderContainer& container) {
        // The callback owns a share of the ticket service, so a held watch keeps the service
        // alive, and through its deleter the writer and print worker too.
        std::shared_ptr<TicketService> tickets = container.shared(ticketServiceProvider);
        return std::make_shared<TicketSnapshotWatch>(
            [tickets](QString ticketId, QObject* receiver,
                      std::function<void(const std::optional<TicketSnapshot>&)> onSnapshot) {
                return tickets->watchTicketSnapshot(std::move(ticketId), receiver, std::move(onSnapshot));
            });
    }};

const Provider<TicketLockService> ticketLockServiceProvider{
    "ticketLockServiceProvider", [](ProviderContainer& container) {
        // The network and hub runtimes are passed as shared pointers because the locks consult
        // them on every request, long after this factory has returned. From the identity only the
        // device id is taken, which names this device as holder in a local table.
        return std::make_shared<DeviceTicketLocks>(
            container.shared(networkRuntimeProvider), container.shared(hubRuntimeProvider),
            container.read(deviceIdentityProvider).deviceId, SystemClock::shared());
    }};

const Provider<Scheduler> ticketLockSchedulerProvider{
    "ticketLockSchedulerProvider", [](ProviderContainer&) { return QtScheduler::shared(); }};

const Provider<DeliveryContactRepository> contactRepositoryProvider{
    "contactRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<DeliveryContactRepository>(container.read(appDatabaseProvider));
    }};

const Provider<FloorRepository> floorRepositoryProvider{
    "floorRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<FloorRepository>(container.read(appDatabaseProvider),
                                                 container.read(writeContextProvider));
    }};

// The cast drops const only to fit the provider's type; the clock is shared with other services
// and must be treated as read-only.
const Provider<Clock> floorClockProvider{"floorClockProvider", [](ProviderContainer&) {
                                             return std::const_pointer_cast<Clock>(SystemClock::shared());
                                         }};

const Provider<ReservationRepository> reservationRepositoryProvider{
    "reservationRepositoryProvider", [](ProviderContainer& container) {
        // The clock comes from floorClockProvider, not straight from SystemClock, so reservations
        // run on the same clock as other readers of that provider.
        return std::make_shared<ReservationRepository>(container.read(appDatabaseProvider),
                                                       container.read(writeContextProvider),
                                                       container.shared(floorClockProvider));
    }};
