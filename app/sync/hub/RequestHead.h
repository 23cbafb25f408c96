#pragma once

// The head of one HTTP/1.x request as it arrives on a connection, read before the HTTP server
// sees the request so that a request too large or malformed is refused before it is buffered.
// The reading is strict, and it judges every byte as it comes, also of a line not yet complete:
// whatever it lets through, the HTTP server's parser takes and frames the same way, so every
// request it would drop gets an answer here instead.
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
    incomplete, // no end of the head yet, and nothing wrong so far
    complete,
    malformed,
    unknownMethod, // a method the server does not serve
    tooLarge,      // no end of the head within the allowed bytes
};

// Reads the head at the start of `data` (lines end with CRLF or a bare LF; the head with an empty
// line). On `complete`, `head` holds it and `headLength` its bytes including the empty line. The
// methods served are GET, POST, PUT, DELETE, HEAD, OPTIONS, PATCH and TRACE; the target is a path
// of visible ASCII; the version HTTP/1.0 or HTTP/1.1.
[[nodiscard]] HeadStatus parseRequestHead(QByteArrayView data,
                                          qsizetype maxBytes,
                                          RequestHead& head,
                                          qsizetype& headLength);
