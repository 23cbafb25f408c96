#pragma once

// An infrastructure failure of the database: SQLite's primary and extended result codes and its
// message. Thrown on the worker, it reaches the awaiting caller unchanged.
#include <QString>

#include <stdexcept>

class DbError : public std::runtime_error
{
public:
    DbError(int code, int extendedCode, const QString& message);

    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] int extendedCode() const { return m_extendedCode; }
    [[nodiscard]] QString message() const { return m_message; }

private:
    int m_code;
    int m_extendedCode;
    QString m_message;
};
