#pragma once

#include <QString>

#include <stdexcept>

// A caller passed a value that the operation can never accept: a programming error of the caller,
// carrying the argument's name and the offending value so the log says exactly what was wrong.
class InvalidArgument : public std::invalid_argument
{
public:
    InvalidArgument(const QString& argumentName, const QString& message, const QString& value = {})
        : std::invalid_argument(describe(argumentName, message, value).toStdString())
        , m_argumentName(argumentName)
        , m_message(message)
        , m_value(value)
    {
    }

    [[nodiscard]] QString argumentName() const { return m_argumentName; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString value() const { return m_value; }

private:
    static QString describe(const QString& argumentName, const QString& message, const QString& value)
    {
        QString text = QStringLiteral("Invalid argument (%1): %2").arg(argumentName, message);
        if (!value.isEmpty())
            text += QStringLiteral(": ") + value;
        return text;
    }

    QString m_argumentName;
    QString m_message;
    QString m_value;
};
