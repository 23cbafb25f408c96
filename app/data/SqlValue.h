#pragma once

// One value as SQLite stores it (null, integer, real, text, blob), plus a boolean that binds as
// 0 or 1: row column maps keep booleans as booleans so that change payloads carry true/false.
#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdint>
#include <optional>
#include <variant>

class SqlValue
{
public:
    enum class Kind
    {
        Null,
        Integer,
        Real,
        Text,
        Blob,
        Bool
    };

    SqlValue() = default;
    SqlValue(std::nullopt_t) {}
    SqlValue(std::nullptr_t) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) SqlValue(T value)
        : m_value(static_cast<qint64>(value))
    {
    }
    SqlValue(bool value)
        : m_value(value)
    {
    }
    SqlValue(double value)
        : m_value(value)
    {
    }
    SqlValue(const QString& value)
        : m_value(value)
    {
    }
    SqlValue(QString&& value)
        : m_value(std::move(value))
    {
    }
    SqlValue(const char* utf8)
        : m_value(QString::fromUtf8(utf8))
    {
    }
    SqlValue(const QByteArray& blob)
        : m_value(blob)
    {
    }
    template <typename T> SqlValue(const std::optional<T>& value)
    {
        if (value)
            *this = SqlValue(*value);
    }

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(m_value.index()); }
    [[nodiscard]] bool isNull() const { return m_value.index() == 0; }

    // Exact accessors: valid only for the matching kind.
    [[nodiscard]] qint64 integer() const { return std::get<qint64>(m_value); }
    [[nodiscard]] double real() const { return std::get<double>(m_value); }
    [[nodiscard]] const QString& text() const { return std::get<QString>(m_value); }
    [[nodiscard]] const QByteArray& blob() const { return std::get<QByteArray>(m_value); }
    [[nodiscard]] bool boolean() const { return std::get<bool>(m_value); }

    // Converting readers, as SQLite converts between storage classes (null gives 0 / empty).
    [[nodiscard]] qint64 toInteger() const;
    [[nodiscard]] double toReal() const;
    [[nodiscard]] QString toText() const;

    // The value's text: texts unquoted, integers in decimal, booleans true/false, reals in the
    // shortest form that reads back to them, null as "null".
    [[nodiscard]] QString toString() const;

    bool operator==(const SqlValue& other) const = default;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray, bool> m_value;
};

size_t qHash(const SqlValue& value, size_t seed = 0) noexcept;
