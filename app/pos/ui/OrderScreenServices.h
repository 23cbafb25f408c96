#pragma once

// What the order screen and its dialogs use: the ticket service and the ticket's live snapshot,
// the menu and its names, the branch's settings, the signed-in member and the device's mode, the
// approvals by PIN, the delivery contacts, the floor (moves and merges), the payment dialogs and
// the ticket-edit locks. The page factory reads them from the container; a test may build one over
// its own services.
#include "shell/providers/PosProviders.h"

#include <functional>
#include <memory>

class ApprovalService;
class CatalogRepository;
class DeviceSettingsNotifier;
class ProviderContainer;
class SettingsStore;
class StaffSessionNotifier;
class TicketEditLock;
class TranslationRepository;
struct PaymentDialogs;

struct OrderScreenServices
{
    std::shared_ptr<TicketService> tickets;
    TicketSnapshotWatch snapshots;
    CatalogRepository& catalog;
    TranslationRepository& translations;
    SettingsStore& settings;
    StaffSessionNotifier& session;
    DeviceSettingsNotifier& device;
    ApprovalService& approvals;
    std::shared_ptr<DeliveryContactRepository> contacts;
    std::shared_ptr<FloorRepository> floor;
    std::shared_ptr<Clock> floorClock;
    PaymentDialogs& payments;
    // The ticket-edit lock of a ticket, held in `holder`'s name once acquired. Made when an action
    // needs one: the lock client brings up the device's network side.
    std::function<std::unique_ptr<TicketEditLock>(QString ticketId, QString holder)> ticketLock;

    [[nodiscard]] static OrderScreenServices from(ProviderContainer& container);
};
