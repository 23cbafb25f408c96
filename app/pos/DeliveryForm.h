#pragma once

// The delivery details form: phone, name and address of a takeaway or delivery customer. A phone
// is required when the flow says so, and holds only digits, blanks, "+", "-", "(", ")" and the
// "*" of masked numbers.
#include "core/errors/Result.h"

#include <QString>

#include <optional>

struct DeliveryDetails
{
    QString address;
    QString name;
    QString phone;
};

// The phone field's error, none when the form may be confirmed.
[[nodiscard]] std::optional<UserError> validateDeliveryForm(const DeliveryDetails& details,
                                                            bool phoneRequired);

// The three texts trimmed, as the form confirms them.
[[nodiscard]] DeliveryDetails trimmedDeliveryDetails(const DeliveryDetails& details);
