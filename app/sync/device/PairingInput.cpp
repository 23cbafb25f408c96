/*
 * Checks and splits what was typed in the pairing form. checkPairingInput reports the first
 * problem, in the order empty or wrong length, code digits, host; readPairingInput does no checks
 * of its own.
 */
#include "sync/device/PairingInput.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// An IPv4 address or a host name: letters, digits, dots and hyphens.
bool isHostText(const QString& host)
{
    // One letter or digit plus up to 252 more characters, so at most 253.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$"));
    return pattern.match(host).hasMatch();
}

} // namespace

std::optional<PairingInputError> checkPairingInput(const QString& address, const QString& code)
{
    const QString trimmedAddress = address.trimmed();
    const QString trimmedCode = code.trimmed();
    if (trimmedAddress.isEmpty() || trimmedCode.size() != 6)
        return PairingInputError::required;
    for (const QChar c : trimmedCode) {
        // Compared with ASCII digits, because QChar::isDigit also accepts those of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return PairingInputError::invalidCode;
    }
    // The port is split off first, as the pattern allows no ":". An address of ":80" leaves an
    // empty host and fails here.
    if (!isHostText(readPairingInput(address, code).host))
        return PairingInputError::invalidHost;
    return std::nullopt;
}

PairingInput readPairingInput(const QString& address, const QString& code)
{
    const QStringList parts = address.trimmed().split(QLatin1Char(':'));
    PairingInput input;
    input.host = parts.first();
    input.code = code.trimmed();
    if (parts.size() >= 2) {
        bool ok = false;
        // "kasa:9000" gives 9000; "kasa:0", "kasa:70000" and "kasa:abc" keep the default.
        const uint port = parts.at(1).toUInt(&ok);
        if (ok && port > 0 && port <= 65535)
            input.port = static_cast<quint16>(port);
    }
    return input;
}
