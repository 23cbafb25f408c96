#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

// A newer build offered by the update server.
struct AppUpdate
{
    QString version;
    qint64 build = 0;
    QString url;
    QString sha256;  // 64 lower-case hexadecimal digits
    qint64 size = 0; // 0: not given
    QString notes;

    friend bool operator==(const AppUpdate&, const AppUpdate&) = default;

    // The "update" member of the server's answer: none when it is not an object. A missing or
    // mistyped member, a digest that is not 64 hexadecimal digits or a negative size throws
    // FormatError.
    [[nodiscard]] static std::optional<AppUpdate> fromAnswer(const QJsonObject& answer);
};

// A failed check, download or verification: "CHECK" and "DOWNLOAD" ("HTTP " + status),
// "HASH_MISMATCH", "INSECURE_URL" (not https), "TOO_LARGE", "TIMEOUT", "NETWORK", "FILE".
class AppUpdateException : public std::runtime_error
{
public:
    explicit AppUpdateException(QString code, std::optional<QString> message = std::nullopt);

    [[nodiscard]] const QString& code() const { return m_code; }
    [[nodiscard]] const std::optional<QString>& message() const { return m_message; }
    // "AppUpdateException(" + code + (": " + message) + ")".
    [[nodiscard]] QString text() const;

private:
    QString m_code;
    std::optional<QString> m_message;
};
