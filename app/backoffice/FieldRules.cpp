/*
 * Turns typed text and prices into either nothing or a refusal holding a BackofficeRefusal code
 * and its Turkish and English texts. checkRequiredName hands over to checkOptionalName once the
 * text is not blank, so the length limit is tested in one place.
 */
#include "backoffice/FieldRules.h"

#include "backoffice/BackofficeRefusal.h"
UserError requiredFieldError()
{
    return refusal(BackofficeRefusal::required, QStringLiteral("Bu alan zorunlu"),
                   QStringLiteral("This field is required"));
}

std::optional<UserError> checkOptionalName(const QString& text)
{
    // Blanks at either end do not count: 100 letters and a trailing blank pass, 101 letters are
    // refused.
    if (text.trimmed().size() > maxNameLength)
        return refusal(BackofficeRefusal::tooLong, QStringLiteral("En fazla %1 karakter").arg(maxNameLength),
                       QStringLiteral("At most %1 characters").arg(maxNameLength));
    return std::nullopt;
}

std::optional<UserError> checkRequiredName(const QString& text)
{
    if (text.trimmed().isEmpty())
        return requiredFieldError();
    return checkOptionalName(text);
}

std::optional<UserError> checkPinFormat(const QString& text, bool required)
{
    const QString pin = text.trimmed();
    if (pin.isEmpty() && !required)
        return std::nullopt;
    bool digitsOnly = true;
    for (const QChar c : pin)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // A required but empty PIN gets here with digitsOnly still true and is refused for its length
    // 0, so it shows the format text.
    if (!digitsOnly || pin.size() < minPinLength || pin.size() > maxPinLength)
        return refusal(BackofficeRefusal::pinFormat, QStringLiteral("PIN 4–6 rakamdan oluşmalı"),
                       QStringLiteral("PIN must be 4–6 digits"));
    return std::nullopt;
}

std::optional<UserError> checkCatalogPrice(Money price)
{
    // Both bounds are allowed. The texts below spell the upper one out, so they must change
    // together with maxCatalogPrice.
    if (price < Money::zero || price > maxCatalogPrice)
        return refusal(BackofficeRefusal::priceRange,
                       QStringLiteral("Fiyat 0 ile 99.999.999,99 arasında olmalı"),
                       QStringLiteral("The price must be between 0 and 99,999,999.99"));
    return std::nullopt;
}
