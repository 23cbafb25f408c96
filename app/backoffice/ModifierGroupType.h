#pragma once

#include "core/enums/AppLanguage.h"

#include <QLatin1String>
#include <QList>
#include <QString>

// The stored types of a modifier group: exactly one option, extras, or things to leave out.
namespace modifierGroupType {
inline constexpr QLatin1String choice("CHOICE");
inline constexpr QLatin1String add("ADD");
inline constexpr QLatin1String remove("REMOVE");
} // namespace modifierGroupType

// "Single choice", "Extra", "Remove" in the UI language; any other code reads as "ADD".
[[nodiscard]] QString modifierGroupTypeLabel(const QString& type, AppLanguage language);
