#pragma once

// One slot of a change set: absent, or present with a value (for a nullable column the value is
// a std::optional, and a present std::nullopt writes NULL).
#include <QHashFunctions>
#include <QString>

#include <concepts>
#include <utility>

template <typename T> class FieldValue
{
public:
    FieldValue() = default;
    template <typename U>
    requires(std::constructible_from<T, U&&> && !std::same_as<std::remove_cvref_t<U>, FieldValue>)
        FieldValue(U&& value)
        : m_present(true)
        , m_value(std::forward<U>(value))
    {
    }

    static FieldValue absent() { return {}; }

    [[nodiscard]] bool present() const { return m_present; }
    // The value; meaningful only when present.
    [[nodiscard]] const T& value() const { return m_value; }
    void clear() { *this = FieldValue(); }

    bool operator==(const FieldValue& other) const
    {
        return m_present == other.m_present && (!m_present || m_value == other.m_value);
    }

private:
    bool m_present = false;
    T m_value{};
};

template <typename T> size_t qHash(const FieldValue<T>& slot, size_t seed = 0)
{
    if (!slot.present())
        return qHashMulti(seed, 0);
    if constexpr (requires(const T& v) { v.has_value(); }) {
        if (!slot.value().has_value())
            return qHashMulti(seed, 1);
        return qHashMulti(seed, 2, *slot.value());
    } else {
        return qHashMulti(seed, 2, slot.value());
    }
}
