#pragma once

#include <QString>

#include <optional>

// Every form's rule for a required text field: valid when not empty once trimmed. The error
// text in both languages.
[[nodiscard]] inline bool isRequiredFieldValid(const QString& value) { return !value.trimmed().isEmpty(); }
[[nodiscard]] inline QString requiredFieldMessage(bool turkish)
{
    return turkish ? QStringLiteral("Bu alan zorunlu") : QStringLiteral("This field is required");
}
// The error text of the value, or none when it is valid.
[[nodiscard]] inline std::optional<QString> requiredFieldError(const QString& value, bool turkish)
{
    if (isRequiredFieldValid(value))
        return std::nullopt;
    return requiredFieldMessage(turkish);
}
