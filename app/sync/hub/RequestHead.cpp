#include "sync/hub/RequestHead.h"

#include <QList>

namespace {

constexpr int maxHeaderCount = 100;

bool isTokenChar(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Visible ASCII only: a target with a blank, a control or a byte above 0x7E is refused.
bool isTarget(QByteArrayView text)
{
    if (text.isEmpty() || text.front() != '/')
        return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || u > 0x7e)
            return false;
    }
    return true;
}

// Blanks, tabs, visible ASCII and bytes from 0x80 up; no other control byte.
bool isFieldValue(QByteArrayView text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t')
            return false;
        if (u == 0x7f)
            return false;
    }
    return true;
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

bool equalsNoCase(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool hasConnectionOption(QByteArrayView value, QByteArrayView option)
{
    for (QByteArrayView part : QByteArray(value.data(), value.size()).split(',')) {
        if (equalsNoCase(trimmed(part), option))
            return true;
    }
    return false;
}

// The end of the line starting at `from`: the index of its LF, or -1.
qsizetype lineEnd(QByteArrayView data, qsizetype from) { return data.indexOf('\n', from); }

QByteArrayView lineAt(QByteArrayView data, qsizetype from, qsizetype end)
{
    QByteArrayView line = data.sliced(from, end - from);
    if (!line.isEmpty() && line.back() == '\r')
        line.chop(1);
    return line;
}

bool readRequestLine(QByteArrayView line, RequestHead& head, bool& http10)
{
    const qsizetype first = line.indexOf(' ');
    if (first <= 0)
        return false;
    const qsizetype second = line.indexOf(' ', first + 1);
    if (second < 0 || line.indexOf(' ', second + 1) >= 0)
        return false;
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, second - first - 1);
    const QByteArrayView version = line.sliced(second + 1);
    if (!isToken(method) || !isTarget(target))
        return false;
    if (version == "HTTP/1.0")
        http10 = true;
    else if (version != "HTTP/1.1")
        return false;
    head.method = method.toByteArray();
    head.target = target.toByteArray();
    const qsizetype question = target.indexOf('?');
    head.path = (question < 0 ? target : target.first(question)).toByteArray();
    head.query = question < 0 ? QByteArray() : target.sliced(question + 1).toByteArray();
    return true;
}

bool readContentLength(QByteArrayView value, RequestHead& head)
{
    if (value.isEmpty() || value.size() > 18)
        return false;
    qint64 length = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return false;
        length = length * 10 + (c - '0');
    }
    if (head.contentLength && *head.contentLength != length)
        return false;
    head.contentLength = length;
    return true;
}

} // namespace

HeadStatus parseRequestHead(QByteArrayView data, qsizetype maxBytes, RequestHead& head, qsizetype& headLength)
{
    const QByteArrayView window = data.first(std::min(data.size(), maxBytes));
    // Where the head ends: an empty line.
    qsizetype position = 0;
    qsizetype end = -1;
    while (true) {
        const qsizetype lf = lineEnd(window, position);
        if (lf < 0)
            break;
        if (position > 0 && lineAt(window, position, lf).isEmpty()) {
            end = lf + 1;
            break;
        }
        position = lf + 1;
    }
    if (end < 0) {
        // Empty lines before a request are tolerated by parsers; a head never starts with one here.
        if (!window.isEmpty() && (window.front() == '\r' || window.front() == '\n'))
            return HeadStatus::malformed;
        return data.size() >= maxBytes ? HeadStatus::tooLarge : HeadStatus::incomplete;
    }

    head = RequestHead();
    bool http10 = false;
    qsizetype lf = lineEnd(window, 0);
    if (!readRequestLine(lineAt(window, 0, lf), head, http10))
        return HeadStatus::malformed;

    bool keepAliveAsked = false;
    bool closeAsked = false;
    bool sawAuthorization = false;
    bool sawUpgrade = false;
    int count = 0;
    for (position = lf + 1; position < end;) {
        lf = lineEnd(window, position);
        const QByteArrayView line = lineAt(window, position, lf);
        position = lf + 1;
        if (line.isEmpty())
            break;
        if (++count > maxHeaderCount)
            return HeadStatus::malformed;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return HeadStatus::malformed;
        const QByteArrayView name = line.first(colon);
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        if (!isToken(name) || !isFieldValue(value))
            return HeadStatus::malformed;
        if (equalsNoCase(name, "content-length")) {
            if (!readContentLength(value, head))
                return HeadStatus::malformed;
        } else if (equalsNoCase(name, "transfer-encoding")) {
            head.hasTransferEncoding = true;
        } else if (equalsNoCase(name, "authorization")) {
            if (sawAuthorization)
                return HeadStatus::malformed;
            sawAuthorization = true;
            head.authorization = value.toByteArray();
        } else if (equalsNoCase(name, "upgrade")) {
            if (sawUpgrade)
                return HeadStatus::malformed;
            sawUpgrade = true;
            head.upgrade = value.toByteArray();
        } else if (equalsNoCase(name, "connection")) {
            closeAsked = closeAsked || hasConnectionOption(value, "close");
            keepAliveAsked = keepAliveAsked || hasConnectionOption(value, "keep-alive");
        }
    }
    head.keepAlive = !closeAsked && (!http10 || keepAliveAsked);
    headLength = end;
    return HeadStatus::complete;
}
