#pragma once

#include <QByteArray>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <optional>

// What a route needs of one request, copied out of the HTTP server's request object (which the
// server reuses for the connection's next request) before the route first waits.
struct HubRequest
{
    QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
    QString path;
    QUrlQuery query;
    QByteArray authorization;
    QByteArray contentType;
    QByteArray body;
    std::optional<QString> remoteAddress; // the TCP peer's numeric address

    [[nodiscard]] static HubRequest copyOf(const QHttpServerRequest& request);

    // The device token of the `authorization` header ("Device " + token), else of the query.
    [[nodiscard]] std::optional<QString> deviceToken() const;
};

// The body as one JSON object: decoded as text in the charset of the content type (UTF-8 when
// none is named), then as JSON. An empty body, bytes that are no text in that charset, broken
// JSON or another top-level value throw FormatError.
[[nodiscard]] QJsonObject readJsonBody(const HubRequest& request);
