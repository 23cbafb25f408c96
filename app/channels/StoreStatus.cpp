/*
 * Turns the cloud's JSON reply into a StoreStatus, with a default for each scalar that is missing
 * or of the wrong type. Only a bad element in one of the two lists makes fromJson() throw.
 * Connections keep their raw object, and the accessors decode a field each time they are asked.
 */
#include "channels/StoreStatus.h"

#include "core/errors/FormatError.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Only an explicit false means closed; a missing field, null or a 0 reads as open.
bool openValue(const QJsonValue& value) { return !(value.isBool() && !value.toBool()); }

// The range check comes before the cast because converting a double that does not fit an int is
// undefined. Fractions are cut towards zero: 12.9 gives 12.
int wholeNumber(const QJsonValue& value, int fallback)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > 1e6)
        return fallback;
    return int(std::trunc(value.toDouble()));
}

} // namespace

QString StoreConnection::platform() const { return raw.value(QStringLiteral("platform")).toString(); }

QString StoreConnection::platformName() const
{
    const QJsonValue name = raw.value(QStringLiteral("platformName"));
    return name.isString() ? name.toString() : platform();
}

QString StoreConnection::name() const { return raw.value(QStringLiteral("name")).toString(); }

bool StoreConnection::open() const { return openValue(raw.value(QStringLiteral("open"))); }

bool StoreConnection::nativeBusyMode() const
{
    return raw.value(QStringLiteral("busyMode")).toString() == QLatin1String("native");
}

std::optional<QString> StoreConnection::error() const
{
    // An empty text counts as no error.
    const QJsonValue value = raw.value(QStringLiteral("error"));
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> StoreConnection::ok() const
{
    const QJsonValue value = raw.value(QStringLiteral("ok"));
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

StoreStatus StoreStatus::fromJson(const QJsonObject& reply)
{
    StoreStatus status;
    status.open = openValue(reply.value(QStringLiteral("open")));
    // A negative value becomes 0, so busy() is false for it.
    status.busyMinutes = std::max(0, wholeNumber(reply.value(QStringLiteral("busyMinutes")), 0));
    status.busyDuration = wholeNumber(reply.value(QStringLiteral("busyDuration")), 30);
    const QJsonValue options = reply.value(QStringLiteral("busyOptions"));
    // Without an array the default 15, 30 and 45 stay; an empty array leaves no options.
    if (options.isArray()) {
        status.busyOptions.clear();
        for (const QJsonValue& option : options.toArray()) {
            if (!option.isDouble())
                throw FormatError(QStringLiteral("Hatalı mağaza durumu"), QStringLiteral("busyOptions"));
            status.busyOptions.append(wholeNumber(option, 0));
        }
    }
    const QJsonValue until = reply.value(QStringLiteral("busyUntil"));
    // Epoch milliseconds; anything but a number leaves the time unset instead of throwing.
    if (until.isDouble())
        status.busyUntil = QDateTime::fromMSecsSinceEpoch(qint64(until.toDouble())).toLocalTime();
    const QJsonValue connections = reply.value(QStringLiteral("connections"));
    if (connections.isArray()) {
        for (const QJsonValue& connection : connections.toArray()) {
            if (!connection.isObject())
                throw FormatError(QStringLiteral("Hatalı mağaza durumu"), QStringLiteral("connections"));
            status.connections.append({connection.toObject()});
        }
    }
    return status;
}
