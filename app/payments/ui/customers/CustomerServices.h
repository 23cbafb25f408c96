#pragma once

// What the customer screens use (the list, the account page, the picker, the form, the
// collection and a charge's ticket): the credit accounts, the payment methods and the tickets
// behind the charges, the approval a change asks for, the signed-in member a collection is booked
// for, the device's mode (a waiter's picker creates no account) and the statement's print.
#include "shell/providers/PosProviders.h"

#include <functional>
#include <memory>

class AppDatabase;
class ApprovalService;
class CustomerAccountRepository;
class DeviceSettingsNotifier;
class PrintingServices;
class ProviderContainer;
class StaffSessionNotifier;

struct CustomerServices
{
    std::shared_ptr<CustomerAccountRepository> accounts;
    AppDatabase& database;
    TicketSnapshotWatch snapshots;
    ApprovalService& approvals;
    StaffSessionNotifier& session;
    DeviceSettingsNotifier& device;
    // Made when something is printed: the print services follow the stored print jobs.
    std::function<PrintingServices&()> printing;

    [[nodiscard]] static CustomerServices from(ProviderContainer& container);
};
