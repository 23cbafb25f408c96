#pragma once

// The services of the order screen, made on first use in the screen's scope. Tests override any
// of them before the first read.
#include "core/time/Clock.h"
#include "shell/Provider.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class DeliveryContactRepository;
class FloorRepository;
class LiveQuery;
class ReservationRepository;
class Scheduler;
class TicketLockService;
class TicketService;
struct TicketSnapshot;

extern const Provider<TicketService> ticketServiceProvider;

// Follows one ticket: its snapshot at once and after every change, none while no such ticket
// exists. The live query is a child of the receiver.
using TicketSnapshotWatch =
    std::function<LiveQuery*(QString ticketId,
                             QObject* receiver,
                             std::function<void(const std::optional<TicketSnapshot>&)> onSnapshot)>;
extern const Provider<TicketSnapshotWatch> ticketSnapshotProvider;

// The ticket-edit locks: the main register's over the network on a paired device, the device's
// own otherwise.
extern const Provider<TicketLockService> ticketLockServiceProvider;

// The timers that renew a held ticket-edit lock (the event loop's; tests move them by hand).
extern const Provider<Scheduler> ticketLockSchedulerProvider;

// The saved delivery contacts the delivery details suggest.
extern const Provider<DeliveryContactRepository> contactRepositoryProvider;

// The floor's sections and tables, and the reservations.
extern const Provider<FloorRepository> floorRepositoryProvider;
extern const Provider<ReservationRepository> reservationRepositoryProvider;

// The wall clock of the floor's elapsed times and reserved marks (tests move one by hand).
extern const Provider<Clock> floorClockProvider;
