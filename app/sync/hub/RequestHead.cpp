/*
 * Parses an HTTP request head from the bytes received so far and judges unfinished lines too, so a
 * bad request is refused before its head is complete. Nothing is kept between calls: each one
 * starts at the first byte, so the caller passes the whole data again when more has come. The
 * first line goes through `checkRequestLine` and `readRequestLine`, the others through
 * `checkHeaderLine`, up to the empty line that ends the head.
 */
#include "sync/hub/RequestHead.h"

#include <QList>

#include <algorithm>
#include <array>

namespace {

constexpr int maxHeaderCount = 100;
// Eighteen digits stay below the 64-bit limit of about 9.2 * 10^18, so summing up a length cannot
// overflow.
constexpr qsizetype maxLengthDigits = 18;

constexpr std::array<QByteArrayView, 8> servedMethods{"GET",  "POST",    "PUT",   "DELETE",
                                                      "HEAD", "OPTIONS", "PATCH", "TRACE"};
constexpr std::array<QByteArrayView, 2> versions{"HTTP/1.1", "HTTP/1.0"};

bool isTokenChar(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return true;
    // Setting bit 0x20 folds capitals to small letters. Bytes from 0x80 up stay above 'z' and do
    // not match.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(char(c));
}

bool isToken(QByteArrayView text)
{
    // True for an empty text as well, which unfinished lines rely on; callers that need a name
    // check for emptiness themselves.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return isTokenChar(static_cast<unsigned char>(c)); });
}

// Visible ASCII only: a target with a blank, a control or a byte above 0x7E is refused.
bool isTargetChars(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x21 && u <= 0x7e;
    });
}

// Blanks, tabs, visible ASCII and bytes from 0x80 up; no other control byte.
bool isFieldValue(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 0x20 || u == '\t') && u != 0x7f;
    });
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

// The value is a comma-separated list, so "Upgrade, close" has the option "close". Whole items are
// compared, not parts of them.
bool hasConnectionOption(QByteArrayView value, QByteArrayView option)
{
    const QList<QByteArray> parts = QByteArray(value.data(), value.size()).split(',');
    return std::any_of(parts.begin(), parts.end(),
                       [&](const QByteArray& part) { return equalsNoCase(trimmed(part), option); });
}

bool isPrefixOfAny(QByteArrayView text, const auto& candidates)
{
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](QByteArrayView candidate) { return candidate.startsWith(text); });
}

// The request line, or as much of it as has come (`complete` false). The method is judged as
// soon as its letters can no longer become a served method.
HeadStatus checkRequestLine(QByteArrayView line, bool complete)
{
    const qsizetype first = line.indexOf(' ');
    const QByteArrayView method = first < 0 ? line : line.first(first);
    // A blank in first place means an empty method. An empty text without a blank passes here, as
    // nothing may have come yet.
    if (!isToken(method) || first == 0)
        return HeadStatus::malformed;
    // Without a blank the method may still grow: "PO" can become POST and passes, "PX" cannot.
    // Once the blank is there the match must be exact, including case.
    const bool known =
        first < 0 ? isPrefixOfAny(method, servedMethods)
                  : std::find(servedMethods.begin(), servedMethods.end(), method) != servedMethods.end();
    if (!known)
        return HeadStatus::unknownMethod;
    if (first < 0)
        return complete ? HeadStatus::malformed : HeadStatus::incomplete;

    const QByteArrayView rest = line.sliced(first + 1);
    const qsizetype second = rest.indexOf(' ');
    const QByteArrayView target = second < 0 ? rest : rest.first(second);
    // Only targets that are paths are taken, so "*" and full URLs are refused. An empty one is let
    // through for now, since "GET " may be all that has come.
    if (!target.isEmpty() && target.front() != '/')
        return HeadStatus::malformed;
    if (!isTargetChars(target))
        return HeadStatus::malformed;
    if (second < 0)
        return complete ? HeadStatus::malformed : HeadStatus::incomplete;
    // Here the second blank is present, so the target is really empty.
    if (target.isEmpty())
        return HeadStatus::malformed;
    const QByteArrayView version = rest.sliced(second + 1);
    // A version still arriving need only begin like a served one: "HTTP/1" may go on, "HTTP/2" is
    // refused at once.
    if (complete ? std::find(versions.begin(), versions.end(), version) == versions.end()
                 : !isPrefixOfAny(version, versions))
        return HeadStatus::malformed;
    return complete ? HeadStatus::complete : HeadStatus::incomplete;
}

// What must be remembered across header lines but is not handed to the caller: which headers may
// not come again, the connection options and the count.
struct HeadState
{
    bool sawAuthorization = false;
    bool sawUpgrade = false;
    bool keepAliveAsked = false;
    bool closeAsked = false;
    int count = 0;
};

// A header line, or as much of it as has come. A second length, or a length with anything but
// digits, is refused at its first byte, as the HTTP parser would refuse it.
bool checkHeaderLine(QByteArrayView line, bool complete, RequestHead& head, HeadState& state)
{
    const qsizetype colon = line.indexOf(':');
    // Without a colon this can only be a name still arriving. A finished line without one is
    // malformed.
    if (colon < 0)
        return !complete && isToken(line);
    const QByteArrayView name = line.first(colon);
    const QByteArrayView rawValue = line.sliced(colon + 1);
    // A blank is no token character, so "Host : x" and folded lines that begin with a blank are
    // refused.
    if (name.isEmpty() || !isToken(name) || !isFieldValue(rawValue))
        return false;
    const QByteArrayView value = trimmed(rawValue);
    if (equalsNoCase(name, "content-length")) {
        if (head.contentLength || value.size() > maxLengthDigits ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // Nothing is stored from an unfinished line, because "12" may yet become "123"; the next
        // call reads it anew.
        if (!complete)
            return true;
        if (value.isEmpty())
            return false;
        qint64 length = 0;
        for (char c : value)
            length = length * 10 + (c - '0');
        head.contentLength = length;
        return true;
    }
    if (!complete)
        return true;
    // Counts finished lines only. Content-Length has returned before this, so it may stand beside
    // 100 others.
    if (++state.count > maxHeaderCount)
        return false;
    if (equalsNoCase(name, "transfer-encoding")) {
        // Merely noted; what to do about it is left to the caller.
        head.hasTransferEncoding = true;
    } else if (equalsNoCase(name, "authorization")) {
        // `exchange` returns the earlier value, so a second such header makes the head malformed
        // instead of replacing the first.
        if (std::exchange(state.sawAuthorization, true))
            return false;
        head.authorization = value.toByteArray();
    } else if (equalsNoCase(name, "upgrade")) {
        if (std::exchange(state.sawUpgrade, true))
            return false;
        head.upgrade = value.toByteArray();
    } else if (equalsNoCase(name, "connection")) {
        // Connection may be repeated, so the options of all its lines add up.
        state.closeAsked = state.closeAsked || hasConnectionOption(value, "close");
        state.keepAliveAsked = state.keepAliveAsked || hasConnectionOption(value, "keep-alive");
    }
    return true;
}

// Needs a line that `checkRequestLine` found complete, as both blanks are taken for granted. For
// "GET /pair?x=1 HTTP/1.1" they are at 3 and 13, so the target has 13 - 3 - 1 = 9 characters. The
// path ends before the '?' and the query starts after it.
void readRequestLine(QByteArrayView line, RequestHead& head)
{
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = line.indexOf(' ', first + 1);
    head.method = line.first(first).toByteArray();
    head.target = line.sliced(first + 1, second - first - 1).toByteArray();
    const qsizetype question = head.target.indexOf('?');
    head.path = question < 0 ? head.target : head.target.first(question);
    head.query = question < 0 ? QByteArray() : head.target.sliced(question + 1);
}

} // namespace

HeadStatus parseRequestHead(QByteArrayView data, qsizetype maxBytes, RequestHead& head, qsizetype& headLength)
{
    // The head must end within the first `maxBytes`; bytes beyond are not looked at, even if a
    // body has already come.
    const QByteArrayView window = data.first(std::min(data.size(), maxBytes));
    head = RequestHead();
    HeadState state;
    bool http10 = false;
    qsizetype position = 0;
    for (int lineIndex = 0;; ++lineIndex) {
        const qsizetype lf = window.indexOf('\n', position);
        const bool complete = lf >= 0;
        QByteArrayView line = complete ? window.sliced(position, lf - position) : window.sliced(position);
        // A line may end in CR LF or in LF alone. Just one CR is dropped; another one left in a
        // header value makes it malformed.
        if (complete && !line.isEmpty() && line.back() == '\r')
            line.chop(1);
        else if (!complete && !line.isEmpty() && line.back() == '\r')
            line.chop(1); // the line's end has begun to arrive
        if (lineIndex == 0) {
            const HeadStatus status = checkRequestLine(line, complete);
            if (status != HeadStatus::complete && status != HeadStatus::incomplete)
                return status;
            if (complete) {
                readRequestLine(line, head);
                http10 = line.endsWith("HTTP/1.0");
            }
        } else if (complete && line.isEmpty()) {
            // HTTP/1.1 keeps the connection unless "close" is asked, HTTP/1.0 only when
            // "keep-alive" is. If both are asked, "close" wins.
            head.keepAlive = !state.closeAsked && (!http10 || state.keepAliveAsked);
            // The offset of the first body byte; it is set only when the head is complete.
            headLength = lf + 1;
            return HeadStatus::complete;
        } else if (!checkHeaderLine(line, complete, head, state)) {
            return HeadStatus::malformed;
        }
        // Reached only when what has come so far is well formed, so a bad line is reported as such
        // and not as too large.
        if (!complete)
            return data.size() >= maxBytes ? HeadStatus::tooLarge : HeadStatus::incomplete;
        position = lf + 1;
    }
}
