#pragma once

// Compile-time description of one declared column, and the vocabulary of the table declaration
// macros (Text, NotNull, DefaultText("..."), ...), each reached as dataDetail::Col<Token>.
#include "data/ColumnDefinition.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <type_traits>

namespace dataDetail {

struct DefaultSpec
{
    enum class Kind
    {
        None,
        Text,
        Integer,
        Bool,
        Real,
        AutoIncrement
    };
    Kind kind = Kind::None;
    const char* text = nullptr;
    qint64 integer = 0;
    double real = 0.0;
};

inline constexpr DefaultSpec ColNoDefault{};
inline constexpr DefaultSpec ColAutoIncrement{DefaultSpec::Kind::AutoIncrement, nullptr, 0, 0.0};
constexpr DefaultSpec ColDefaultText(const char* text) { return {DefaultSpec::Kind::Text, text, 0, 0.0}; }
constexpr DefaultSpec ColDefaultInt(qint64 value)
{
    return {DefaultSpec::Kind::Integer, nullptr, value, 0.0};
}
constexpr DefaultSpec ColDefaultBool(bool value)
{
    return {DefaultSpec::Kind::Bool, nullptr, value ? 1 : 0, 0.0};
}
constexpr DefaultSpec ColDefaultReal(double value) { return {DefaultSpec::Kind::Real, nullptr, 0, value}; }

struct ColText
{
    using Field = QString;
    static constexpr SqlType sqlType = SqlType::Text;
};
struct ColInteger
{
    using Field = qint64;
    static constexpr SqlType sqlType = SqlType::Integer;
};
struct ColBool
{
    using Field = bool;
    static constexpr SqlType sqlType = SqlType::Boolean;
};
struct ColReal
{
    using Field = double;
    static constexpr SqlType sqlType = SqlType::Real;
};
struct ColNotNull
{
    static constexpr bool nullable = false;
};
struct ColNullable
{
    static constexpr bool nullable = true;
};

template <typename Type, typename Nullability>
using FieldTypeOf =
    std::conditional_t<Nullability::nullable, std::optional<typename Type::Field>, typename Type::Field>;

struct ColumnLayout
{
    const char* sqlName;
    const char* fieldName;
    SqlType type;
    bool nullable;
    DefaultSpec defaultSpec;
};

constexpr bool sameText(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Change sets carry a `rowid` slot unless the table's key is an integer column.
template <std::size_t N> constexpr bool hasRowidSlot(const ColumnLayout (&columns)[N], const char* primaryKey)
{
    for (const ColumnLayout& column : columns) {
        if (sameText(column.sqlName, primaryKey))
            return column.type != SqlType::Integer;
    }
    return true;
}

// Stands in for the `rowid` slot of tables whose key is an integer.
struct NoRowid
{
    bool operator==(const NoRowid&) const = default;
};

} // namespace dataDetail
