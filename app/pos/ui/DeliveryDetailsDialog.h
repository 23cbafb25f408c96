#pragma once

#include "pos/DeliveryForm.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class DeliveryContactRepository;
class ProviderContainer;
class QWidget;

struct DeliveryDialogOptions
{
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> primaryLabel;
    bool phoneRequired = false;
};

// The side panel asking for a delivery's phone, name and address (keys "delivery-phone",
// "delivery-name", "delivery-address", the phone's error "delivery-phone-error"); both the phone
// and the name field suggest saved contacts. The three texts trimmed, or none when closed.
[[nodiscard]] QCoro::Task<std::optional<DeliveryDetails>> showDeliveryDetails(QWidget* context,
                                                                              ProviderContainer& container,
                                                                              DeliveryDetails initial,
                                                                              DeliveryDialogOptions options);
// The same over the saved contacts themselves.
[[nodiscard]] QCoro::Task<std::optional<DeliveryDetails>> showDeliveryDetails(
    QWidget* context,
    std::shared_ptr<DeliveryContactRepository> contacts,
    DeliveryDetails initial,
    DeliveryDialogOptions options);
