#pragma once

// What the floor uses: the sections, tables and open tickets, the bookings that mark tables
// reserved, the clock of elapsed times and its minute tick, the device's mode (a waiter's device
// has no takeaway tab) and the panel a feature above sets beside the tables.
#include <memory>

class Clock;
class ClockTick;
class DeviceSettingsNotifier;
class FloorRepository;
class ProviderContainer;
class ReservationRepository;
struct FloorPanels;

struct TablesScreenServices
{
    std::shared_ptr<FloorRepository> floor;
    std::shared_ptr<ReservationRepository> reservations;
    std::shared_ptr<Clock> clock;
    ClockTick& minuteTick;
    DeviceSettingsNotifier& device;
    const FloorPanels& panels;

    [[nodiscard]] static TablesScreenServices from(ProviderContainer& container);
};
