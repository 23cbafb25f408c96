#pragma once

// What the online orders page, its store toolbar and an order's detail pane use: the stored
// orders, whether this device runs the online-order service (and when that changes), the
// signed-in member's permissions, and a client for the cloud set up in the settings.
#include <functional>
#include <memory>

class CloudClient;
class CloudServicesBootstrap;
class OnlineOrderRepository;
class OnlineOrderService;
class ProviderContainer;
class StaffSessionNotifier;

struct OnlineOrdersServices
{
    OnlineOrderRepository& orders;
    CloudServicesBootstrap& cloudServices;
    StaffSessionNotifier& session;
    // None while the cloud is not set up.
    std::function<std::unique_ptr<CloudClient>()> cloud;

    // The online-order service when this device runs it; none otherwise.
    [[nodiscard]] OnlineOrderService* onlineOrders() const;

    [[nodiscard]] static OnlineOrdersServices from(ProviderContainer& container);
};
