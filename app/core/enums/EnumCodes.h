#pragma once

// Stored codes of the shared enumerations. Each enumeration specialises EnumInfo with its name and
// its values in declaration order; the position of a value is never stored, only its code.
#include "core/errors/InvalidArgument.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

template <typename E> struct EnumEntry
{
    E value;
    const char* name; // the value's name, for debugging texts
    const char* code; // the stored code; nullptr for enumerations that are never stored
};

template <typename E> struct EnumInfo; // specialised next to each enumeration

template <typename E> [[nodiscard]] constexpr std::span<const EnumEntry<E>> enumEntries()
{
    return std::span<const EnumEntry<E>>(EnumInfo<E>::entries);
}

template <typename E> [[nodiscard]] const EnumEntry<E>& enumEntry(E value)
{
    for (const EnumEntry<E>& entry : enumEntries<E>()) {
        if (entry.value == value)
            return entry;
    }
    Q_ASSERT(false);
    return enumEntries<E>().front();
}

template <typename E> [[nodiscard]] QString enumCode(E value)
{
    const char* code = enumEntry(value).code;
    Q_ASSERT(code);
    return QString::fromUtf8(code);
}

// "DeviceMode.hub".
template <typename E> [[nodiscard]] QString enumDebugText(E value)
{
    return QString::fromUtf8(EnumInfo<E>::typeName) + QLatin1Char('.') +
           QString::fromUtf8(enumEntry(value).name);
}

// The first value whose code equals the text exactly (case included), or none.
template <typename E> [[nodiscard]] std::optional<E> enumByCodeOrNull(const std::optional<QString>& code)
{
    if (!code)
        return std::nullopt;
    for (const EnumEntry<E>& entry : enumEntries<E>()) {
        if (entry.code && *code == QLatin1String(entry.code))
            return entry.value;
    }
    return std::nullopt;
}

// As enumByCodeOrNull, but an unknown code throws InvalidArgument("code", "Bilinmeyen kod").
template <typename E> [[nodiscard]] E enumByCode(const QString& code)
{
    if (const std::optional<E> value = enumByCodeOrNull<E>(code))
        return *value;
    throw InvalidArgument(QStringLiteral("code"), QStringLiteral("Bilinmeyen kod"), code);
}
