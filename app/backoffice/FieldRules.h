#pragma once

// The checks every back-office form and repository applies to what a user typed: a refusal is
// a UserError with its text in both languages, so a form and a repository refuse alike.
#include "core/errors/Result.h"
#include "core/money/Money.h"

#include <QString>

#include <optional>

// Names of staff, roles, catalog rows, portions, options and their translations. Long enough
// for any menu line, short enough for a ticket line, a tile and a printout.
inline constexpr qsizetype maxNameLength = 100;
// The most a catalog price may be: 99 999 999.99 of the store currency. Totals of many lines
// still stay far inside the 64-bit range.
inline constexpr Money maxCatalogPrice{9'999'999'999};
inline constexpr qsizetype minPinLength = 4;
inline constexpr qsizetype maxPinLength = 6;

// "This field is required" / "Bu alan zorunlu".
[[nodiscard]] UserError requiredFieldError();
// A required name: refused when blank after trimming or longer than maxNameLength.
[[nodiscard]] std::optional<UserError> checkRequiredName(const QString& text);
// An optional name (a translation, an option row): only its length is checked.
[[nodiscard]] std::optional<UserError> checkOptionalName(const QString& text);
// A PIN as typed: the trimmed text must be 4 to 6 ASCII digits. Empty text passes when
// `required` is false (an edit that keeps the stored PIN).
[[nodiscard]] std::optional<UserError> checkPinFormat(const QString& text, bool required);
// A catalog price or price difference: 0 up to maxCatalogPrice.
[[nodiscard]] std::optional<UserError> checkCatalogPrice(Money price);
