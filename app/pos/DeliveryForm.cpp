/*
 * Checks the phone of a delivery form and trims its texts; the check trims its own copy, so it
 * gives the same answer before and after trimming.
 */
#include "pos/DeliveryForm.h"

#include <QRegularExpression>

std::optional<UserError> validateDeliveryForm(const DeliveryDetails& details, bool phoneRequired)
{
    const QString phone = details.phone.trimmed();
    if (phone.isEmpty()) {
        if (!phoneRequired)
            return std::nullopt;
        return UserError{QStringLiteral("REQUIRED"), QStringLiteral("Bu alan zorunlu"),
                         QStringLiteral("This field is required")};
    }
    static const QRegularExpression allowed(QStringLiteral("^[0-9+()\\-\\s*]+$"));
    // The pattern alone would accept "+-()" or "***", so at least one digit is required as well;
    // "0532 *** ** 67" passes.
    if (!allowed.match(phone).hasMatch() || !phone.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return UserError{QStringLiteral("INVALID_PHONE"),
                         QStringLiteral("Geçerli bir telefon numarası girin"),
                         QStringLiteral("Enter a valid phone number")};
    return std::nullopt;
}

DeliveryDetails trimmedDeliveryDetails(const DeliveryDetails& details)
{
    return DeliveryDetails{details.address.trimmed(), details.name.trimmed(), details.phone.trimmed()};
}
