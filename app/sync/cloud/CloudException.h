#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// The failure of a cloud call. `status` is the HTTP status of a server answer (0 for a URL that
// cannot be built), none when no answer came ("TIMEOUT", "UNREACHABLE"); callers tell a refusal
// from a silent server by it. The server's message is kept for the user but not for the log.
class CloudException : public std::runtime_error
{
public:
    explicit CloudException(QString code,
                            std::optional<int> status = std::nullopt,
                            std::optional<QString> message = std::nullopt)
        : std::runtime_error(describe(code, status).toStdString())
        , m_code(std::move(code))
        , m_status(status)
        , m_message(std::move(message))
    {
    }

    [[nodiscard]] const QString& code() const { return m_code; }
    [[nodiscard]] std::optional<int> status() const { return m_status; }
    [[nodiscard]] const std::optional<QString>& message() const { return m_message; }
    // "CloudException(CODE)" or "CloudException(CODE, STATUS)".
    [[nodiscard]] QString text() const { return describe(m_code, m_status); }

    // The answers on which a stored token is dropped: 401, "UNAUTHENTICATED" or
    // "DEVICE_REVOKED".
    [[nodiscard]] bool refusesCredentials() const
    {
        return m_status == 401 || m_code == QLatin1String("UNAUTHENTICATED") ||
               m_code == QLatin1String("DEVICE_REVOKED");
    }

private:
    static QString describe(const QString& code, std::optional<int> status)
    {
        if (!status)
            return QStringLiteral("CloudException(%1)").arg(code);
        return QStringLiteral("CloudException(%1, %2)").arg(code).arg(*status);
    }

    QString m_code;
    std::optional<int> m_status;
    std::optional<QString> m_message;
};
