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

// The body as UTF-8 text: as it is when the content type names no charset or UTF-8, else decoded
// in the named one. Bytes that are no text in that charset throw FormatError.
[[nodiscard]] QByteArray utf8Body(const HubRequest& request);

// The body as one JSON object (`utf8Body`, then JSON). An empty body, broken JSON or another
// top-level value throw FormatError.
[[nodiscard]] QJsonObject readJsonBody(const HubRequest& request);
