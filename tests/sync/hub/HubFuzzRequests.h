/*
 * Builds raw HTTP requests as bytes that a test can write straight to a socket. next() asks make()
 * for one; make() draws a path, derives method, target and body from it, breaks single parts with
 * small probabilities and joins the result. The draws all come from one seeded generator, so a
 * request depends on every draw before it, and adding, dropping or reordering a draw changes what
 * follows. A seed repeats its run for the same identity and build, as the standard distributions
 * and the evaluation order of + operands differ between compilers.
 */
#pragma once

// Random and mutated requests for a running hub, from a fixed seed: methods, targets, headers,
// bodies of every route made valid and then broken (bytes flipped, cut, deep JSON, broken UTF-8,
// wrong types, lengths that lie). Shared by the fuzz test and the long fuzz run.
#include "core/time/HlcTimestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <random>

// The static members draw nothing, so calling them leaves the sequence as it is.
class HubFuzzRequests
{
public:
    // Real values from a paired device, so that many requests get past authorization and reach the
    // routes. The fuzz test fills the fields by position: swapping two of the strings here would
    // still compile and mix up id and tokens.
    struct Identity
    {
        QString deviceId;
        QString deviceToken;
        QString callerToken;
        qint64 nowMs = 0; // the hub's clock, so that some clocks are near it
    };

    HubFuzzRequests(quint32 seed, Identity identity)
        : m_random(seed)
        , m_identity(std::move(identity))
    {
    }

    // The statuses the hub may answer with: the routes' own and the request limits'.
    static bool isSpecifiedStatus(int status)
    {
        // No 5xx is listed, so a request that drives the hub into an internal error fails the fuzz
        // test.
        switch (status) {
        case 101:
        case 200:
        case 400:
        case 401:
        case 403:
        case 404:
        case 408:
        case 411:
        case 413:
        case 422:
        case 431:
            return true;
        default:
            return false;
        }
    }

    // The bytes of one request; never none.
    QByteArray next()
    {
        QByteArray bytes;
        // make() can come back empty when its last mutation cuts at 0 or draws 0 random bytes.
        // Nothing would then be sent, and a test would wait for an answer to no request.
        while (bytes.isEmpty())
            bytes = make();
        return bytes;
    }

private:
    QByteArray make()
    {
        // Leaves before the other draws, so an upgrade has no body and is not mutated.
        if (chance(0.01))
            return socketUpgrade();
        const QByteArray path = pick(paths());
        QByteArray method = methodFor(path);
        QByteArray target = targetFor(path);
        QByteArray body = bodyFor(path);
        // Broken before the length is taken, so that Content-Length still fits the broken body and
        // the hub gets as far as parsing it.
        if (chance(0.25))
            body = mutate(body);
        // Spaces before a JSON value are legal, so just the size changes: 71,680 bytes more.
        if (chance(0.005))
            body = QByteArray(70 * 1024, ' ') + body; // beyond the small routes' limit
        QList<QByteArray> headers{"Host: 127.0.0.1"};
        addAuthorization(headers, target);
        if (chance(0.8))
            headers.append("Content-Type: " + pick(contentTypes()));
        qint64 length = body.size();
        // Off by up to 20 either way and held at 0 or above: a 5-byte body with -12 says 0. Too
        // large a length leaves the hub waiting for bytes that do not come, which is why the fuzz
        // test shortens the head timeout.
        if (chance(0.04))
            length = std::max<qint64>(0, length + between(-20, 20));
        // A body that has bytes gets a length header; an empty one gets it half the time, which
        // also yields POSTs with no length at all. The coin is drawn for empty bodies only.
        if (!body.isEmpty() || chance(0.5))
            headers.append("Content-Length: " + QByteArray::number(length));
        // Comes after the regular headers, so "Content-Length: 5" or "Authorization: Device x" can
        // contradict one already in the list.
        if (chance(0.05))
            headers.append(pick(oddHeaders()));
        // Neither part can hold CR or LF, so this stays one header line.
        if (chance(0.05))
            headers.append("X-" + randomToken(between(1, 12)) + ": " + randomPrintable(between(0, 40)));
        if (chance(0.02))
            method = mutate(method);
        // The mutated target may hold blanks or line ends and so break the request line; the body
        // was already chosen from the unbroken path.
        if (chance(0.02))
            target = mutate(target);
        QByteArray out =
            method + ' ' + target + ' ' + (chance(0.02) ? pick(versions()) : "HTTP/1.1") + "\r\n";
        for (const QByteArray& header : std::as_const(headers))
            out += header + "\r\n";
        out += "\r\n";
        out += body;
        // Works on the joined bytes, so it can hit the border of head and body. Doubling here puts
        // two requests back to back on one connection.
        if (chance(0.01))
            out = mutate(out);
        return out;
    }

    QByteArray socketUpgrade()
    {
        // A complete handshake whose credentials vary: the token may stand in the query, in a
        // header, in both or in neither.
        QByteArray out = "GET /sync/ws" +
                         QByteArray(chance(0.2) ? "?token=" + m_identity.deviceToken.toLatin1() : "") +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
        QList<QByteArray> headers;
        // The target is not read there, so an empty one will do.
        addAuthorization(headers, {});
        for (const QByteArray& header : std::as_const(headers))
            out += header + "\r\n";
        return out + "\r\n";
    }

    // The draw lies in [0, 1), so chance(0) is never true. Even a call whose outcome is certain
    // takes a draw.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
    // Both ends are included and low must not exceed high. Callers therefore pass size - 1 for an
    // index and size for a position to cut or insert at.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // The list must not be empty. The result is a reference into it, so with a temporary list it
    // has to be used or copied within the same full expression.
    template <typename T> const T& pick(const QList<T>& list)
    {
        return list[between(0, int(list.size()) - 1)];
    }

    static const QList<QByteArray>& paths()
    {
        // Repeating an entry raises its weight: "/sync/push" has 3 of 20 places. The entries from
        // "/" on are near misses, which bodyFor() and targetFor() do not recognise because they
        // compare the exact path.
        static const QList<QByteArray> list{
            "/health",         "/pair",      "/caller/pair", "/caller/ring", "/cloud/link", "/sync/push",
            "/sync/push",      "/sync/push", "/sync/pull",   "/sync/ws",     "/print",      "/locks/acquire",
            "/locks/release",  "/",          "/nowhere",     "/sync/push/",  "/SYNC/PULL",  "/sync%2Fpull",
            "/health/../pair", "/%00"};
        return list;
    }
    static const QList<QByteArray>& versions()
    {
        // The empty version leaves a request line that ends in a blank, such as "GET /health ".
        static const QList<QByteArray> list{"HTTP/1.0", "HTTP/2", "HTTP/1.1 ", "http/1.1", "HTTP/1.10", ""};
        return list;
    }
    static const QList<QByteArray>& contentTypes()
    {
        // The body's bytes do not follow the charset named here; they are built as UTF-8 whatever
        // the header says.
        static const QList<QByteArray> list{"application/json",
                                            "application/json; charset=utf-8",
                                            "application/json; charset=UTF-8",
                                            "application/json; charset=\"utf-8\"",
                                            "application/json; charset=latin1",
                                            "application/json; charset=utf-16",
                                            "application/json; charset=nothing",
                                            "text/plain",
                                            "application/json; charset="};
        return list;
    }
    static const QList<QByteArray>& oddHeaders()
    {
        // The two headers with control bytes give their size, 10, because a plain literal would
        // end at the NUL. The one that starts with a blank reads as a continuation of the header
        // before it.
        static const QList<QByteArray> list{"Transfer-Encoding: chunked",
                                            "Connection: close",
                                            "Connection: keep-alive, Upgrade",
                                            "Upgrade: h2c",
                                            "Content-Length: 5",
                                            "Content-Length: -1",
                                            "Authorization: Device x",
                                            "Expect: 100-continue",
                                            " folded: header",
                                            "No-Colon",
                                            ": empty-name",
                                            QByteArray("X-Ctl: a\x01z", 10),
                                            QByteArray("X-Nul: a\0z", 10),
                                            "X-Long: " + QByteArray(20000, 'l')};
        return list;
    }

    QByteArray methodFor(const QByteArray& path)
    {
        // The list also holds GET and POST, so some of these draws still hit the right method.
        if (chance(0.1)) {
            static const QList<QByteArray> list{"GET",   "POST",  "PUT",     "DELETE", "HEAD", "OPTIONS",
                                                "PATCH", "TRACE", "CONNECT", "get",    "BREW", "G@T"};
            return pick(list);
        }
        // Near misses such as "/SYNC/PULL" count as POST.
        const bool isGet = path == "/health" || path == "/sync/pull" || path == "/sync/ws";
        return isGet ? "GET" : "POST";
    }

    QByteArray targetFor(const QByteArray& path)
    {
        QByteArray target = path;
        if (path == "/sync/pull") {
            // The 20-digit value overflows 64 bits, "%31%32" decodes to "12", and the blank in "
            // 3" goes out unencoded and splits the request line. since and limit are drawn apart,
            // so about 9% of the pulls carry neither.
            static const QList<QByteArray> values{
                "0", "1", "-1", "abc", "99999999999999999999", "1e3", "", "5000", "%31%32", "+7", " 3"};
            QList<QByteArray> query;
            if (chance(0.7))
                query.append("since=" + pick(values));
            if (chance(0.7))
                query.append("limit=" + pick(values));
            if (!query.isEmpty())
                target += '?' + query.join('&');
        }
        // Joins with '&' if a query exists, as in "/sync/pull?since=1&token=...", else with '?'.
        // The false token has 43 characters like a real one, so its length does not give it away.
        if (chance(0.03))
            target += (target.contains('?') ? "&" : "?") + QByteArray("token=") +
                      (chance(0.5) ? m_identity.deviceToken.toLatin1() : randomToken(43));
        return target;
    }

    void addAuthorization(QList<QByteArray>& headers, const QByteArray& target)
    {
        Q_UNUSED(target);
        // Of ten kinds, 0 to 5 carry the device's token, 6 the caller's and 7 a malformed or
        // unknown one; 8 and 9 add no header.
        const int kind = between(0, 9);
        if (kind <= 5)
            headers.append("Authorization: Device " + m_identity.deviceToken.toLatin1());
        else if (kind == 6)
            headers.append("Authorization: Device " + m_identity.callerToken.toLatin1());
        else if (kind == 7)
            headers.append("Authorization: " +
                           pick(QList<QByteArray>{"Bearer x", "Device", "Device  ", "device y",
                                                  "Device " + randomToken(43)}));
    }

    QByteArray bodyFor(const QByteArray& path)
    {
        // Drawn before the path is looked at, so it costs a draw for routes that do not use it.
        // "other" makes the body disagree with the token's device.
        const QByteArray device = jsonString(chance(0.95) ? m_identity.deviceId : QStringLiteral("other"));
        if (path == "/sync/push") {
            QList<QByteArray> changes;
            // Usually 0 to 6 changes, in a tenth of the cases up to 60; 0 gives the valid empty
            // array.
            const int count = between(0, chance(0.1) ? 60 : 6);
            for (int i = 0; i < count; ++i)
                changes.append(change());
            return "{\"deviceId\":" + device + ",\"changes\":[" + changes.join(',') + "]}";
        }
        // The range reaches one past the six-digit numbers on both sides, 99999 and 1000000.
        if (path == "/pair")
            return "{\"code\":" + jsonString(QString::number(between(99'999, 1'000'000))) +
                   ",\"deviceId\":" + jsonString(randomId()) + ",\"deviceName\":" + randomJsonValue() +
                   ",\"mode\":" +
                   pick(QList<QByteArray>{"\"TERMINAL\"", "\"WAITER\"", "\"HUB\"", "\"CALLER\"", "1",
                                          "null"}) +
                   "}";
        if (path == "/caller/pair")
            return "{\"code\":" + randomJsonValue() + ",\"deviceId\":" + randomJsonValue() +
                   ",\"deviceName\":" + randomJsonValue() + "}";
        // 1e308 still fits a double but is far beyond a 64-bit integer.
        if (path == "/caller/ring")
            return "{\"phone\":" +
                   pick(QList<QByteArray>{"\"0555 123 45 67\"", "\"12\"", "\" +(9) \"", "5551234", "null",
                                          "\"\""}) +
                   ",\"id\":" + randomJsonValue() + ",\"at\":" +
                   pick(QList<QByteArray>{"1700000000000.7", "-1", "1e308", "\"x\"", "null", "0"}) + "}";
        // "fixed-job" comes back in many requests and so tests a repeated job id. The list is
        // built in full for each pick, so randomId() draws even when another entry wins.
        if (path == "/print")
            return "{\"kind\":" + pick(QList<QByteArray>{"\"BILL\"", "\"KITCHEN\"", "1", "null", "\"\""}) +
                   ",\"routeId\":" + randomJsonValue() + ",\"printerId\":" + randomJsonValue() +
                   ",\"payload\":" +
                   pick(QList<QByteArray>{"{}", "{\"lines\":[\"Çay\"]}", "[]", "null", "\"p\""}) +
                   ",\"jobId\":" +
                   pick(QList<QByteArray>{jsonString(randomId()), "\"fixed-job\"", "null", "\"\"", "7"}) +
                   "}";
        // With just two valid ticket ids, requests far apart meet on the same lock.
        if (path == "/locks/acquire" || path == "/locks/release")
            return "{\"ticketId\":" + pick(QList<QByteArray>{"\"t1\"", "\"t2\"", "1", "null", "\"\""}) +
                   ",\"holderName\":" + randomJsonValue() + "}";
        if (path == "/cloud/link")
            return "{}";
        // For the remaining paths, GET routes included, one in five carries a body nobody asked
        // for.
        return chance(0.8) ? QByteArray() : randomJsonValue();
    }

    QByteArray change()
    {
        // The names go into the JSON unescaped, so the last one is already written in its escaped
        // form and parses as x"y.
        static const QList<QByteArray> tables{"customers",     "customers", "tickets",    "payments",
                                              "products",      "devices",   "print_jobs", "outbox",
                                              "sqlite_master", "x\\\"y"};
        const QByteArray table = pick(tables);
        // Half of the ids come from row-0 to row-20, so that later changes hit rows that exist and
        // payments can find their ticket.
        const QString rowId = chance(0.5) ? QStringLiteral("row-%1").arg(between(0, 20)) : randomId();
        QByteArray hlc;
        // Half the draws fall to the default, a plausible stamp up to 100 seconds old. The others
        // are no stamp at all, one two minutes ahead, or a counter in the last six values of 16
        // bits. nowMs is the time handed in at construction and does not move on.
        switch (between(0, 5)) {
        case 0:
            hlc = "\"junk\"";
            break;
        case 1:
            hlc = jsonString(HlcTimestamp(m_identity.nowMs + 120'000, 0, QStringLiteral("n")).toString());
            break;
        case 2:
            hlc = jsonString(
                HlcTimestamp(m_identity.nowMs, between(65'530, 65'535), QStringLiteral("n")).toString());
            break;
        default:
            hlc = jsonString(
                HlcTimestamp(m_identity.nowMs - between(0, 100'000), between(0, 3), m_identity.deviceId)
                    .toString());
        }
        QList<QByteArray> data;
        // Each value must be finished JSON text, quotes included. A field drops out with 3%, so
        // the seven common ones are all there in about 81% of the changes.
        const auto add = [&](const char* name, const QByteArray& value) {
            if (chance(0.97))
                data.append(QByteArray("\"") + name + "\":" + value);
        };
        add("id", jsonString(rowId));
        add("branch_id", "\"b\"");
        add("created_at", QByteArray::number(m_identity.nowMs));
        add("updated_at", QByteArray::number(m_identity.nowMs));
        add("hlc", hlc);
        add("origin_device_id", jsonString(m_identity.deviceId));
        add("deleted_at", chance(0.8) ? "null" : QByteArray::number(m_identity.nowMs));
        // The other tables get the common fields alone.
        if (table == "customers") {
            add("name", randomJsonValue());
            add("is_active", pick(QList<QByteArray>{"true", "false", "2", "\"yes\"", "null"}));
        } else if (table == "tickets") {
            add("status",
                pick(QList<QByteArray>{"\"OPEN\"", "\"PAID\"", "\"CLOSED\"", "\"NOPE\"", "1", "null"}));
            add("ticket_no", "\"K2-1\"");
            add("type", "\"DINE_IN\"");
            add("opened_at", QByteArray::number(m_identity.nowMs));
        } else if (table == "payments") {
            add("ticket_id", pick(QList<QByteArray>{"\"row-1\"", "\"row-2\"", "5", "null"}));
            add("method_id", "\"m\"");
            // The fourth amount is the largest signed 64-bit integer and the last lies beyond it.
            add("amount", pick(QList<QByteArray>{"100", "-5", "1.5", "9223372036854775807", "1e30"}));
            add("user_id", "\"u\"");
        }
        if (chance(0.05))
            data.append(jsonString(randomPrintableText(between(1, 10))) + ":1");
        // "dup" recurs within and across requests, so the hub meets change ids it has seen.
        QByteArray out = "{\"changeId\":" + jsonString(chance(0.9) ? randomId() : QStringLiteral("dup")) +
                         ",\"table\":\"" + table + "\",\"rowId\":" + jsonString(rowId) +
                         ",\"op\":" + pick(QList<QByteArray>{"\"UPSERT\"", "\"DELETE\"", "\"DROP\"", "1"}) +
                         ",\"hlc\":" + hlc + ",\"data\":{" + data.join(',') + "}";
        if (chance(0.1))
            out += ",\"seq\":" + pick(QList<QByteArray>{"1", "null", "\"1\"", "1.5"});
        // The object is closed here because seq may still follow data.
        return out + '}';
    }

    QByteArray randomJsonValue()
    {
        switch (between(0, 9)) {
        case 0:
            return "null";
        case 1:
            return QByteArray::number(between(-1000, 1000));
        case 2:
            return "true";
        case 3:
            return "[]";
        case 4:
            return "{}";
        case 5:
            return QByteArray("\"\xed\xa0\x80\""); // an encoded surrogate: no UTF-8
        default:
            return jsonString(randomPrintableText(between(0, 24)));
        }
    }

    // Takes a copy and applies one of eight changes. Some can leave the bytes as they were, for
    // instance a cut at the full size, so a mutated request may still be valid.
    QByteArray mutate(QByteArray bytes)
    {
        switch (between(0, 7)) {
        case 0: // flip a byte
            // An empty array has no index to draw: between(0, -1) would break its precondition.
            if (!bytes.isEmpty())
                bytes[between(0, int(bytes.size()) - 1)] = char(between(0, 255));
            return bytes;
        case 1: // cut
            return bytes.left(between(0, int(bytes.size())));
        case 2: // insert broken UTF-8
            // 0xC3 wants a continuation byte, which 0x28 is not, and 0xFF and 0xFE occur nowhere
            // in UTF-8.
            return bytes.insert(between(0, int(bytes.size())), QByteArray("\xc3\x28\xff\xfe", between(1, 4)));
        case 3: // deep JSON
            // The brackets are not closed, so a parser that recurses goes 100 to 3000 levels down.
            return QByteArray(between(100, 3000), '[') + bytes;
        case 4: // another type at the start
            return "[" + bytes + "]";
        case 5: // duplicated
            return bytes + bytes;
        case 6: // random bytes
            return randomBytes(between(0, 64));
        default: // huge numbers
            // Replaces each digit 1, in strings and ids too: 10 becomes 1e4000, and a whole
            // request's "HTTP/1.1" becomes "HTTP/1e400.1e400".
            return bytes.replace("1", "1e400");
        }
    }

    QByteArray randomBytes(int size)
    {
        QByteArray out(size, '\0');
        for (char& c : out)
            c = char(between(0, 255));
        return out;
    }
    QByteArray randomToken(int size)
    {
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
        QByteArray out(size, 'a');
        // sizeof counts the closing NUL: 65 for 64 characters, so the last index is 63.
        for (char& c : out)
            c = alphabet[between(0, int(sizeof alphabet) - 2)];
        return out;
    }
    QByteArray randomPrintable(int size)
    {
        QByteArray out(size, 'a');
        for (char& c : out)
            c = char(between(0x20, 0x7e));
        return out;
    }
    QString randomPrintableText(int size)
    {
        // Characters that need several bytes or an escape. Each must fit one QChar, since the pick
        // takes single code units; an emoji would be torn in two.
        static const QString extra = QStringLiteral("çğıöşüÇĞİÖŞÜ₺\"\\\n\t'");
        QString out;
        for (int i = 0; i < size; ++i)
            out += chance(0.2) ? extra[between(0, int(extra.size()) - 1)] : QChar(between(0x20, 0x7e));
        return out;
    }
    QString randomId() { return QString::fromLatin1(randomToken(between(1, 36))); }

    static QByteArray jsonString(const QString& text)
    {
        QByteArray out("\"");
        for (const QChar c : text) {
            if (c == u'"' || c == u'\\')
                out += '\\' + QString(c).toUtf8();
            else if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1();
            else
                out += QString(c).toUtf8();
        }
        return out + '"';
    }

    // A copy of the object copies this state too, and both would go on with the same requests.
    std::mt19937 m_random;
    Identity m_identity;
};
