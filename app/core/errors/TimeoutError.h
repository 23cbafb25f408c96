#pragma once

#include <QString>

#include <stdexcept>

// A wait on something outside the process (a server, a device) that passed its deadline; the
// message says what was awaited, for the log and the notice that reports it.
class TimeoutError : public std::runtime_error
{
public:
    explicit TimeoutError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    [[nodiscard]] QString message() const { return m_message; }

private:
    QString m_message;
};
