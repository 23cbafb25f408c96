#pragma once

// The head of one HTTP/1.x request as it arrives on a connection, read before the HTTP server
// sees the request so that a request too large or malformed is refused before it is buffered.
// The reading is strict: what it lets through, any HTTP parser frames the same way.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

struct RequestHead
{
    QByteArray method;
    QByteArray target;        // as sent: the path and the query
    QByteArray path;          // the target up to "?"
    QByteArray query;         // after "?", without it
    QByteArray authorization; // the header's value; empty when absent
    QByteArray upgrade;       // the header's value; empty when absent
    std::optional<qint64> contentLength;
    bool hasTransferEncoding = false;
    bool keepAlive = true; // false for "connection: close" and for HTTP/1.0 without keep-alive
};

enum class HeadStatus
{
    incomplete, // no end of the head yet
    complete,
    malformed,
    tooLarge, // no end of the head within the allowed bytes
};

// Reads the head at the start of `data` (lines end with CRLF or a bare LF; the head with an empty
// line). On `complete`, `head` holds it and `headLength` its bytes including the empty line.
[[nodiscard]] HeadStatus parseRequestHead(QByteArrayView data,
                                          qsizetype maxBytes,
                                          RequestHead& head,
                                          qsizetype& headLength);
