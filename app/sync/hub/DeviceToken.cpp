/*
 * Makes, hashes and reads device tokens with no state of its own. The clear text comes from
 * makeDeviceToken or deviceTokenFrom, and hashDeviceToken turns it into the form used for lookups.
 */
#include "sync/hub/DeviceToken.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <array>

QString makeDeviceToken(QRandomGenerator* random)
{
    std::array<quint32, 8> words{};
    (random ? random : QRandomGenerator::system())->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof words);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString hashDeviceToken(QStringView token)
{
    const QByteArray digest = QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QString> deviceTokenFrom(QByteArrayView authorization, const QUrlQuery& query)
{
    // The header wins over the query once the scheme matches: "Device " with nothing behind it
    // gives an empty token, not the query's.
    constexpr QByteArrayView scheme("Device ");
    if (authorization.startsWith(scheme))
        return QString::fromUtf8(authorization.sliced(scheme.size())).trimmed();
    const QString name = QStringLiteral("token");
    if (!query.hasQueryItem(name))
        return std::nullopt;
    return query.queryItemValue(name, QUrl::FullyDecoded);
}
