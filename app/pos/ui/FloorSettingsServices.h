#pragma once

// What the floor's settings pages use: the sections and tables, the bookings, the approval a
// guarded switch asks for, and the branch settings the switch writes.
#include <memory>

class ApprovalService;
class FloorRepository;
class ProviderContainer;
class ReservationRepository;
class SettingsStore;

struct FloorSettingsServices
{
    std::shared_ptr<FloorRepository> floor;
    std::shared_ptr<ReservationRepository> reservations;
    ApprovalService& approvals;
    SettingsStore& settings;

    [[nodiscard]] static FloorSettingsServices from(ProviderContainer& container);
};
