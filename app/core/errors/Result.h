#pragma once

// The outcome of an action a user asked for: a value, or a refusal the screen shows (a wrong PIN,
// a refused transition, a name already taken). A refusal carries a stable code for the logic and
// the tests, and its text in both UI languages. Failures of the machine itself (a database
// error, a broken file) stay exceptions and are caught once at the edge.
#include "core/enums/AppLanguage.h"

#include <QString>

#include <utility>
#include <variant>

struct UserError
{
    QString code;    // upper case, stable: "WRONG_PIN", "INVALID_TRANSITION"
    QString turkish; // the text shown in Turkish
    QString english; // the same in English

    [[nodiscard]] const QString& text(AppLanguage language) const
    {
        return language == AppLanguage::en ? english : turkish;
    }

    bool operator==(const UserError&) const = default;
};

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Result(UserError error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only on success.
    [[nodiscard]] const T& value() const&
    {
        Q_ASSERT(ok());
        return std::get<0>(m_state);
    }
    [[nodiscard]] T&& value() &&
    {
        Q_ASSERT(ok());
        return std::get<0>(std::move(m_state));
    }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    // Only on a refusal.
    [[nodiscard]] const UserError& error() const
    {
        Q_ASSERT(!ok());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, UserError> m_state;
};

template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(UserError error)
        : m_error(std::move(error))
        , m_failed(true)
    {
    }

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] const UserError& error() const
    {
        Q_ASSERT(m_failed);
        return m_error;
    }

private:
    UserError m_error;
    bool m_failed = false;
};
