#pragma once

// Typed refusal codes. Each feature names its refusals in an enumeration of its own with stored
// codes (EnumInfo, core/enums/EnumCodes.h): the code is the text that logs, tests and other
// devices see ("DUPLICATE_BARCODE"). A refusal is made from a typed code and read back as one,
// so no screen compares code texts, and a code that does not exist does not build.
#include "core/enums/EnumCodes.h"
#include "core/errors/Result.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

template <typename E>
concept RefusalCode = std::is_enum_v<E> && requires
{
    EnumInfo<E>::entries;
};

template <RefusalCode E> [[nodiscard]] UserError refusal(E code, QString turkish, QString english)
{
    return UserError{enumCode(code), std::move(turkish), std::move(english)};
}

// The refusal's code as a value of `E`; none when it is not one of `E`'s.
template <RefusalCode E> [[nodiscard]] std::optional<E> refusalCode(const UserError& error)
{
    return enumByCodeOrNull<E>(error.code);
}

template <RefusalCode E> [[nodiscard]] bool isRefusal(const UserError& error, E code)
{
    return refusalCode<E>(error) == code;
}

// One line of an editor's table of which field shows which refusal.
template <RefusalCode E, typename Field> struct RefusalField
{
    E code;
    Field field;
};

// The field of `error` in `table`; none when it belongs to no field (the form's message line).
template <RefusalCode E, typename Field>
[[nodiscard]] std::optional<Field> fieldOfRefusal(const UserError& error,
                                                  std::initializer_list<RefusalField<E, Field>> table)
{
    const std::optional<E> code = refusalCode<E>(error);
    if (!code)
        return std::nullopt;
    for (const RefusalField<E, Field>& entry : table) {
        if (entry.code == *code)
            return entry.field;
    }
    return std::nullopt;
}
