#pragma once

// The kinds of named rows whose names in other languages live in `translations`.
#include <QLatin1String>

namespace translationEntity {
inline constexpr QLatin1String category("category");
inline constexpr QLatin1String product("product");
inline constexpr QLatin1String portion("portion");
inline constexpr QLatin1String modifierGroup("modifier_group");
inline constexpr QLatin1String modifier("modifier");
inline constexpr QLatin1String paymentMethod("payment_method");
} // namespace translationEntity
