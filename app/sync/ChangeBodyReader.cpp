/*
 * Parses the JSON bodies of a push request and a pull response straight from UTF-8 bytes into
 * their structs, without building a document tree. The entry points check the size and run a
 * Reader, whose position m_at moves through the text as its methods call each other, from the top
 * object down to changes, their data and single values. A syntax error throws at once with its
 * position. A value of the wrong type is still read to its end and gives an empty optional, which
 * is passed up and refused by field name once the whole text has been read.
 */
#include "sync/ChangeBodyReader.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonDocumentReader.h"

#include <bitset>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// The nesting the JSON document reader allows.
constexpr int maxDepth = 1024;

// A recursive parser for one text. m_at is not reset, so a Reader serves for one call of push() or
// pull().
class Reader
{
public:
    explicit Reader(QByteArrayView text)
        : m_text(text)
    {
    }

    PushRequest push()
    {
        // The outer optional is empty while the member has not been seen, the inner one when its
        // value had the wrong type. With "deviceId": 5 the outer is set and the inner empty; both
        // cases are refused below.
        std::optional<std::optional<QString>> deviceId;
        std::optional<std::optional<QList<ChangeRecord>>> changeList;
        // A member named twice counts with its last value, as in a decoded JSON object.
        object(0, [&](QStringView name) {
            if (name == u"deviceId")
                deviceId = stringValue();
            else if (name == u"changes")
                changeList = changes();
            else
                skipValue(1);
        });
        // Comes before the fields are judged, so a malformed text is reported as such even if a
        // field is missing too.
        end();
        if (!deviceId || !*deviceId)
            bad(QStringLiteral("deviceId"));
        if (!changeList || !*changeList)
            bad(QStringLiteral("changes"));
        return PushRequest{**deviceId, **changeList};
    }

    PullResponse pull()
    {
        std::optional<std::optional<QList<ChangeRecord>>> changeList;
        // A JSON null is a value here, an SqlValue of its own kind, so it fills both optionals and
        // is turned down by the kind checks below.
        std::optional<std::optional<SqlValue>> lastSeq, hasMore, serverTime;
        object(0, [&](QStringView name) {
            if (name == u"changes")
                changeList = changes();
            else if (name == u"lastSeq")
                lastSeq = scalar(1);
            else if (name == u"hasMore")
                hasMore = scalar(1);
            else if (name == u"serverTime")
                serverTime = scalar(1);
            else
                skipValue(1);
        });
        end();
        if (!changeList || !*changeList)
            bad(QStringLiteral("changes"));
        PullResponse response;
        response.changes = std::move(**changeList);
        response.lastSeq = integerMember(lastSeq, QStringLiteral("lastSeq"));
        // Takes JSON true or false only; 1 or "true" is refused.
        if (!hasMore || !*hasMore || (*hasMore)->kind() != SqlValue::Kind::Bool)
            bad(QStringLiteral("hasMore"));
        response.hasMore = (*hasMore)->boolean();
        response.serverTime = integerMember(serverTime, QStringLiteral("serverTime"));
        return response;
    }

private:
    [[noreturn]] void fail(const QString& message) const
    {
        // The position is a byte offset into the UTF-8 text, written like "@17", and not a count
        // of characters.
        throw FormatError(message, QStringLiteral("@") + QString::number(m_at));
    }
    [[noreturn]] static void bad(const QString& path)
    {
        // Carries the member's name in place of a position, because fields are judged after the
        // reader has moved past them.
        throw FormatError(QStringLiteral("Hatalı JSON alanı"), path);
    }

    // Nothing but white space may follow the document.
    void end()
    {
        skipSpace();
        if (m_at != m_text.size())
            fail(QStringLiteral("Geçersiz JSON"));
    }

    static qint64 integerMember(const std::optional<std::optional<SqlValue>>& slot, const QString& name)
    {
        // Refuses a missing member, an array or object, and any value that is not an integer. 5.0
        // passes, since number() turns it into the integer 5.
        if (!slot || !*slot || (*slot)->kind() != SqlValue::Kind::Integer)
            bad(name);
        return (*slot)->integer();
    }

    void skipSpace()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    // Returns the next character after white space without consuming it, and throws at the end of
    // the text. After it returns, m_at stands on that character, which string(), number() and
    // literal() rely on.
    char peek()
    {
        skipSpace();
        if (m_at >= m_text.size())
            fail(QStringLiteral("Geçersiz JSON"));
        return m_text[m_at];
    }

    void expect(char c)
    {
        if (peek() != c)
            fail(QStringLiteral("Geçersiz JSON"));
        ++m_at;
    }

    // Calls `member(name)` with the reader before each member's value; the callback reads it.
    template <typename Member> void object(int depth, Member&& member)
    {
        // push() and pull() start at 0 and skipValue() adds 1 for each level, so a container at
        // depth 1025 is refused. This bounds the recursion and with it the stack.
        if (depth > maxDepth)
            fail(QStringLiteral("Geçersiz JSON"));
        expect('{');
        // The empty object is settled here, so inside the loop a name must follow each comma:
        // {"a":1,} fails at the quote check.
        if (peek() == '}') {
            ++m_at;
            return;
        }
        while (true) {
            if (peek() != '"')
                fail(QStringLiteral("Geçersiz JSON"));
            const QString name = memberName();
            expect(':');
            // The callback must consume exactly one value; the next character is then taken as the
            // comma or closing brace.
            member(name);
            const char next = peek();
            ++m_at;
            if (next == '}')
                return;
            if (next != ',')
                fail(QStringLiteral("Geçersiz JSON"));
        }
    }

    // Works like object(), with the callback reading one element. In [1,] the callback meets the
    // closing bracket where a value should start, and the value readers throw there.
    template <typename Element> void array(int depth, Element&& element)
    {
        if (depth > maxDepth)
            fail(QStringLiteral("Geçersiz JSON"));
        expect('[');
        if (peek() == ']') {
            ++m_at;
            return;
        }
        for (qsizetype index = 0;; ++index) {
            element(index);
            const char next = peek();
            ++m_at;
            if (next == ']')
                return;
            if (next != ',')
                fail(QStringLiteral("Geçersiz JSON"));
        }
    }

    // Each reads a whole value; none when it is of the wrong JSON type (the text stays judged:
    // a syntax error anywhere throws at once).
    std::optional<QList<ChangeRecord>> changes()
    {
        if (peek() != '[') {
            skipValue(1);
            return std::nullopt;
        }
        QList<ChangeRecord> list;
        // One unusable change refuses the whole list, yet the remaining ones are still read so
        // that a syntax error after it is found.
        bool valid = true;
        array(1, [&](qsizetype) {
            std::optional<ChangeRecord> record = change();
            if (record && valid)
                list.append(std::move(*record));
            else
                valid = false;
        });
        return valid ? std::optional(std::move(list)) : std::nullopt;
    }

    std::optional<ChangeRecord> change()
    {
        if (peek() != '{') {
            skipValue(2);
            return std::nullopt;
        }
        // Absent and wrongly typed members are kept apart as in push(). For seq this matters: it
        // may be absent, but not of a wrong type.
        std::optional<std::optional<QString>> changeId, table, rowId, op, hlc;
        std::optional<std::optional<ValueMap>> values;
        std::optional<std::optional<SqlValue>> seq;
        object(2, [&](QStringView name) {
            if (name == u"changeId")
                changeId = stringValue();
            else if (name == u"table")
                table = stringValue();
            else if (name == u"rowId")
                rowId = stringValue();
            else if (name == u"op")
                op = stringValue();
            else if (name == u"hlc")
                hlc = stringValue();
            else if (name == u"data")
                values = data();
            else if (name == u"seq")
                seq = scalar(3);
            else
                skipValue(3);
        });
        const auto present = [](const auto& slot) { return slot && *slot; };
        if (!present(changeId) || !present(table) || !present(rowId) || !present(op) || !present(hlc) ||
            !present(values))
            return std::nullopt;
        ChangeRecord record{**changeId, **table, **rowId, **op, **hlc, **values, std::nullopt};
        // Absent or null leaves the record without a seq and an integer is taken over. A string,
        // 1.5 or an array makes the whole change unusable.
        if (seq) {
            if (!*seq)
                return std::nullopt;
            const SqlValue& value = **seq;
            if (value.kind() == SqlValue::Kind::Integer)
                record.seq = value.integer();
            else if (!value.isNull())
                return std::nullopt;
        }
        return record;
    }

    std::optional<ValueMap> data()
    {
        if (peek() != '{') {
            skipValue(3);
            return std::nullopt;
        }
        ValueMap values;
        bool valid = true;
        // While every name so far was a remembered one, seen once, a remembered name not seen yet
        // is new to this object: it is appended without looking for it.
        std::bitset<maxRememberedNames> seen;
        bool allRemembered = true;
        object(3, [&](const QString& name) {
            // Copied before the value is read, because the names inside a nested object would
            // overwrite m_lastNameIndex.
            const qsizetype remembered = m_lastNameIndex;
            std::optional<SqlValue> value = scalar(4);
            if (!value) {
                valid = false;
                return;
            }
            // In {"a":1,"b":2,"a":3}, with both names remembered, the first two are appended. The
            // second "a" finds its bit set and goes to insert() below, since append() does not
            // look for an existing entry.
            if (allRemembered && remembered >= 0 && !seen.test(size_t(remembered))) {
                seen.set(size_t(remembered));
                values.append(name, std::move(*value));
                return;
            }
            // From here on the bits no longer prove a name new: one written with an escape has
            // index -1 and yet may decode to the same text as a remembered one. The rest of this
            // object therefore goes through insert().
            allRemembered = false;
            values.insert(name, std::move(*value));
        });
        return valid ? std::optional(std::move(values)) : std::nullopt;
    }

    // A value of another type, null included, is read past and gives none.
    std::optional<QString> stringValue()
    {
        if (peek() != '"') {
            skipValue(3);
            return std::nullopt;
        }
        return string();
    }

    // A plain value: string, number, boolean or null; none for an array or an object.
    std::optional<SqlValue> scalar(int depth)
    {
        switch (peek()) {
        case '"':
            return SqlValue(string());
        case 't':
            literal("true");
            return SqlValue(true);
        case 'f':
            literal("false");
            return SqlValue(false);
        case 'n':
            literal("null");
            return SqlValue();
        case '{':
        case '[':
            // The depth serves only for this skip; a plain value has no nesting to count.
            skipValue(depth);
            return std::nullopt;
        default:
            // Any other character ends up here as well and is refused by number() for having no
            // digits.
            return number();
        }
    }

    void literal(const char* word)
    {
        const QByteArrayView expected(word);
        // The length is cut to what is left, so a text ending in "tr" compares two bytes with
        // "true" and fails without reading past the end. Letters directly after the word are
        // caught by the caller's next peek().
        if (m_text.sliced(m_at).first(std::min(m_text.size() - m_at, expected.size())) != expected)
            fail(QStringLiteral("Geçersiz JSON"));
        m_at += expected.size();
    }

    // A whole number that fits 64 bits stays an integer; any other number is a double, and one
    // too large for a double is malformed.
    SqlValue number()
    {
        const qsizetype start = m_at;
        if (m_at < m_text.size() && m_text[m_at] == '-')
            ++m_at;
        // Moves past a run of digits and returns its length, so 0 means that a required digit is
        // missing.
        const auto digits = [&] {
            const qsizetype from = m_at;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
                ++m_at;
            return m_at - from;
        };
        const qsizetype intStart = m_at;
        const qsizetype intDigits = digits();
        // 0, -0 and 10 are accepted, while 01 and a lone minus are refused, as JSON demands.
        if (intDigits == 0 || (intDigits > 1 && m_text[intStart] == '0'))
            fail(QStringLiteral("Geçersiz JSON sayısı"));
        bool whole = true;
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            ++m_at;
            whole = false;
            if (digits() == 0)
                fail(QStringLiteral("Geçersiz JSON sayısı"));
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            whole = false;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (digits() == 0)
                fail(QStringLiteral("Geçersiz JSON sayısı"));
        }
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_at;
        // Integers are tried first because a double cannot hold every 64-bit value exactly.
        // 9223372036854775808 is one too large for qint64, so it goes on to the double below.
        if (whole) {
            qint64 value = 0;
            const auto [end, error] = std::from_chars(first, last, value);
            if (error == std::errc() && end == last)
                return SqlValue(value);
        }
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last || !std::isfinite(value))
            fail(QStringLiteral("Geçersiz JSON sayısı"));
        // As the JSON document reader keeps them: a number with a whole value within 64 bits is
        // an integer, whichever way it was written.
        constexpr double limit = 9'223'372'036'854'775'808.0; // 2^63
        // 1e3 becomes the integer 1000 and 2.5 stays a double. The upper bound is exclusive, as
        // 2^63 itself does not fit, while -2^63 does; converting a double outside this range would
        // be undefined.
        if (std::trunc(value) == value && value >= -limit && value < limit)
            return SqlValue(qint64(value));
        return SqlValue(value);
    }

    // A member name: the same few names recur in every change, so a plain one (no escapes) is
    // taken from those already read instead of being decoded again.
    QString memberName()
    {
        // Cleared first, so the paths that end in string() without remembering the name leave -1
        // behind.
        m_lastNameIndex = -1;
        // The scan runs on its own index and leaves m_at on the opening quote, so string() can
        // still start from there.
        const qsizetype start = m_at + 1;
        qsizetype end = start;
        while (end < m_text.size() && m_text[end] != '"' && m_text[end] != '\\' &&
               static_cast<unsigned char>(m_text[end]) >= 0x20)
            ++end;
        // The scan stopped at an escape, a control character or the end of the text; string()
        // decodes the name or throws.
        if (end >= m_text.size() || m_text[end] != '"')
            return string();
        const QByteArrayView raw = m_text.sliced(start, end - start);
        // The names come in the same order in every change: the search starts after the last
        // one found, where the next usually is.
        const qsizetype count = m_names.size();
        // Goes once round the list. m_nextName may equal count after the last name was found, and
        // then the first step wraps to 0, where the next change's names begin.
        for (qsizetype step = 0, index = m_nextName; step < count; ++step, ++index) {
            if (index >= count)
                index = 0;
            if (m_names[index].first == raw) {
                m_nextName = index + 1;
                m_lastNameIndex = index;
                // Jumps past the closing quote. The same bytes were decoded and checked when the
                // name was first stored.
                m_at = end + 1;
                return m_names[index].second;
            }
        }
        // Decoding comes before storing, so a name with broken UTF-8 throws and is not remembered.
        QString name = string();
        // Once the list is full, further new names are decoded at each occurrence and keep the
        // index -1. Indexes thus stay below the size of the bitset in data().
        if (count < maxRememberedNames) {
            m_names.append({raw.toByteArray(), name});
            m_nextName = count + 1;
            m_lastNameIndex = count;
        }
        return name;
    }

    // Copies stretches of unescaped bytes in one piece, flushing the current run at an escape and
    // at the closing quote. It must be called with m_at on the opening quote and leaves it just
    // after the closing one.
    QString string()
    {
        ++m_at; // the opening quote
        QString out;
        qsizetype runStart = m_at;
        unsigned char runBits = 0; // the run's bytes or-ed: below 0x80, the run is plain ASCII
        const auto flushRun = [&] {
            const QByteArrayView run = m_text.sliced(runStart, m_at - runStart);
            // The bytes of "ab" combine to 0x63, so the run is ASCII and needs no check. The two
            // bytes of "ç", 0xC3 and 0xA7, give 0xE7, so the run is checked and decoded as UTF-8.
            if (runBits < 0x80) {
                out += QString::fromLatin1(run);
                return;
            }
            if (!run.isValidUtf8())
                fail(QStringLiteral("Geçersiz UTF-8"));
            out += QString::fromUtf8(run);
        };
        while (true) {
            if (m_at >= m_text.size())
                fail(QStringLiteral("Geçersiz JSON"));
            const auto c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                flushRun();
                ++m_at;
                return out;
            }
            // JSON allows control characters in a string only as escapes.
            if (c < 0x20)
                fail(QStringLiteral("Geçersiz JSON"));
            if (c != '\\') {
                runBits |= c;
                ++m_at;
                continue;
            }
            // What came before the escape has to be appended first to keep the order. The split
            // cannot cut a multi-byte character, whose bytes are all 0x80 or above in valid UTF-8.
            flushRun();
            runBits = 0;
            ++m_at;
            if (m_at >= m_text.size())
                fail(QStringLiteral("Geçersiz JSON"));
            // m_at now stands after the escape's letter, which for a Unicode escape is the first
            // hex digit.
            const char escape = m_text[m_at++];
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += QLatin1Char(escape);
                break;
            case 'b':
                out += QLatin1Char('\b');
                break;
            case 'f':
                out += QLatin1Char('\f');
                break;
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case 'u':
                unicodeEscape(out);
                break;
            default:
                fail(QStringLiteral("Geçersiz JSON kaçışı"));
            }
            // The next run starts after the escape; otherwise its raw characters would be copied
            // as well.
            runStart = m_at;
        }
    }

    char16_t hex4()
    {
        // Checked once for all four digits, so the loop can read without testing for the end.
        if (m_text.size() - m_at < 4)
            fail(QStringLiteral("Geçersiz JSON kaçışı"));
        char16_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            value = char16_t(value << 4);
            if (c >= '0' && c <= '9')
                value |= char16_t(c - '0');
            else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                value |= char16_t((c | 0x20) - 'a' + 10);
            else
                fail(QStringLiteral("Geçersiz JSON kaçışı"));
        }
        return value;
    }

    void unicodeEscape(QString& out)
    {
        const char16_t unit = hex4();
        // Characters beyond U+FFFF are written as two escapes: D83D followed by DE00 is U+1F600.
        // Both units are appended as they are, since QString holds UTF-16.
        if (QChar::isHighSurrogate(unit) && m_text.sliced(m_at).startsWith("\\u")) {
            const qsizetype before = m_at;
            m_at += 2;
            const char16_t low = hex4();
            if (QChar::isLowSurrogate(low)) {
                out += QChar(unit);
                out += QChar(low);
                return;
            }
            // The second escape was no low surrogate, so the reader goes back to its backslash and
            // string() handles it as a character of its own.
            m_at = before;
        }
        out += QChar(unit); // a surrogate without its partner stays, as the document reader keeps it
    }

    // Reads a value and drops it, with the same syntax checks as a wanted one: bad UTF-8 or a
    // malformed number in an unknown member still throws. Names in skipped objects also pass
    // through memberName() and may take places in m_names.
    void skipValue(int depth)
    {
        switch (peek()) {
        case '{':
            object(depth, [&](QStringView) { skipValue(depth + 1); });
            return;
        case '[':
            array(depth, [&](qsizetype) { skipValue(depth + 1); });
            return;
        case '"':
            string();
            return;
        case 't':
            literal("true");
            return;
        case 'f':
            literal("false");
            return;
        case 'n':
            literal("null");
            return;
        default:
            number();
        }
    }

    // Also the size of the bitset in data(), which is indexed by places in m_names.
    static constexpr qsizetype maxRememberedNames = 96;

    // A view that does not own its bytes; the caller's buffer must stay in place while the Reader
    // works.
    QByteArrayView m_text;
    qsizetype m_at = 0;
    // The name's raw bytes, which are compared, beside its decoded text. No raw name is stored
    // twice, because the whole list is searched before one is added.
    QList<std::pair<QByteArray, QString>> m_names;
    qsizetype m_nextName = 0;       // where the search for the next member name starts
    qsizetype m_lastNameIndex = -1; // the last member name's place in m_names; -1: not there
};

} // namespace

PushRequest readPushRequest(QByteArrayView utf8)
{
    // Refused before a single byte is parsed, with the actual size in the error.
    if (utf8.size() > maxJsonDocumentBytes)
        throw FormatError(QStringLiteral("JSON belgesi çok büyük"),
                          QString::number(utf8.size()) + QStringLiteral(" bayt"));
    return Reader(utf8).push();
}

PullResponse readPullResponse(QByteArrayView utf8)
{
    // The same limit as for a push. The result holds its own strings, so the buffer may go once
    // this returns.
    if (utf8.size() > maxJsonDocumentBytes)
        throw FormatError(QStringLiteral("JSON belgesi çok büyük"),
                          QString::number(utf8.size()) + QStringLiteral(" bayt"));
    return Reader(utf8).pull();
}
