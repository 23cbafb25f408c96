/*
 * Copies the parts of a request that a route needs into a value of its own and turns the body into
 * JSON. The body goes through utf8Body first, which reads the charset from the content type and
 * converts the bytes if needed, and then to the JSON reader.
 */
#include "sync/hub/HubRequest.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonDocumentReader.h"
#include "sync/hub/DeviceToken.h"

#include <QHostAddress>
#include <QStringDecoder>

namespace {

std::optional<QString> peerAddressText(const QHostAddress& address)
{
    if (address.isNull())
        return std::nullopt;
    // An IPv4 peer that arrives as an IPv4-mapped IPv6 address gets the plain dotted text, so code
    // that keys on the address, such as the pairing throttle, sees one peer under one name.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

// The charset parameter of a content type, lower case; empty when none is named.
QByteArray charsetOf(const QByteArray& contentType)
{
    // The media type is part 0, so the search starts at 1. For example, text/plain;
    // Charset="ISO-8859-9" gives iso-8859-9. The first charset parameter wins.
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.first(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.sliced(equals + 1).trimmed();
        // The size check keeps a value of one lone quote, which both starts and ends with a quote,
        // from giving a negative length.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.sliced(1, value.size() - 2);
        return value.toLower();
    }
    return {};
}

} // namespace

HubRequest HubRequest::copyOf(const QHttpServerRequest& request)
{
    HubRequest copy;
    copy.method = request.method();
    copy.path = request.url().path(QUrl::FullyEncoded);
    copy.query = request.query();
    copy.authorization = request.value("authorization");
    copy.contentType = request.value("content-type");
    copy.body = request.body();
    copy.remoteAddress = peerAddressText(request.remoteAddress());
    return copy;
}

std::optional<QString> HubRequest::deviceToken() const { return deviceTokenFrom(authorization, query); }

QByteArray utf8Body(const HubRequest& request)
{
    const QByteArray charset = charsetOf(request.contentType);
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8")
        return request.body; // the JSON readers refuse broken UTF-8 themselves
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        throw FormatError(QStringLiteral("Bilinmeyen karakter kümesi"), QString::fromLatin1(charset));
    const QString text = decoder.decode(request.body);
    // The decoder knows of bad bytes only once it has decoded them, so this test must follow
    // decode.
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Metin olarak okunamayan gövde"), QString::fromLatin1(charset));
    return text.toUtf8();
}

QJsonObject readJsonBody(const HubRequest& request) { return readJsonObject(utf8Body(request)); }
