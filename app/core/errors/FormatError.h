#pragma once

#include <QString>

#include <stdexcept>

// Text or JSON from outside that does not have the required shape. Callers treat it as a
// malformed request: nothing of the input is used.
class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString& message, const QString& source = {})
        : std::runtime_error(describe(message, source).toStdString())
        , m_message(message)
        , m_source(source)
    {
    }

    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString source() const { return m_source; }

private:
    static QString describe(const QString& message, const QString& source)
    {
        // Keep the log line short even when the offending input is large.
        constexpr qsizetype maxShown = 200;
        if (source.isEmpty())
            return message;
        return message + QStringLiteral(": ") + source.left(maxShown);
    }

    QString m_message;
    QString m_source;
};
