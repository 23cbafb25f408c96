#pragma once

#include <QString>

#include <stdexcept>

// An operation that cannot go on in the current state (a counter overflow, a delete of a missing
// row); the message is the Turkish text that ends up in the log.
class StateError : public std::runtime_error
{
public:
    explicit StateError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    [[nodiscard]] QString message() const { return m_message; }

private:
    QString m_message;
};
