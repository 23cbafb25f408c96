#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A failed call of the main register's API: the main register's error code with its HTTP status,
// or a code of the caller's own ("TIMEOUT", "UNREACHABLE") without a status when the main
// register did not answer.
class HubException : public std::runtime_error
{
public:
    explicit HubException(QString code, std::optional<int> status = std::nullopt)
        : std::runtime_error(describe(code, status).toStdString())
        , m_code(std::move(code))
        , m_status(status)
    {
    }

    [[nodiscard]] const QString& code() const { return m_code; }
    [[nodiscard]] std::optional<int> status() const { return m_status; }

    // "HubException(CODE)" or "HubException(CODE, 403)".
    [[nodiscard]] static QString describe(const QString& code, std::optional<int> status)
    {
        QString text = QStringLiteral("HubException(") + code;
        if (status)
            text += QStringLiteral(", ") + QString::number(*status);
        return text + QLatin1Char(')');
    }

private:
    QString m_code;
    std::optional<int> m_status;
};
