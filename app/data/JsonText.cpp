#include "data/JsonText.h"

#include "data/SqlValue.h"
#include "data/Utf8Text.h"

#include <QLocale>

#include <cmath>

namespace {

bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void appendEscaped(QByteArray& out, unsigned char c)
{
    switch (c) {
    case '"':
        out.append("\\\"");
        break;
    case '\\':
        out.append("\\\\");
        break;
    case '\n':
        out.append("\\n");
        break;
    case '\r':
        out.append("\\r");
        break;
    case '\t':
        out.append("\\t");
        break;
    case '\b':
        out.append("\\b");
        break;
    case '\f':
        out.append("\\f");
        break;
    default: {
        static const char hex[] = "0123456789abcdef";
        const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
        out.append(escaped, sizeof escaped);
    }
    }
}

// True when `text` can be copied into a JSON string as it is: nothing JSON escapes, and UTF-8 of
// only the forms that read into a QString and encode back to the same bytes. Anything else (rare)
// takes the QString path, so the text stays exactly what the map encoding writes.
bool isPlainJsonUtf8(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == '"' || c == '\\')
                return false;
            ++p;
            continue;
        }
        auto continuation = [end](const unsigned char* at) { return at < end && (*at & 0xc0) == 0x80; };
        if (c >= 0xc2 && c <= 0xdf) {
            if (!continuation(p + 1))
                return false;
            p += 2;
            continue;
        }
        if (c < 0xe0 || c > 0xef || !continuation(p + 1) || !continuation(p + 2))
            return false; // four-byte forms and malformed input
        const unsigned char second = p[1];
        if (c == 0xe0 && second < 0xa0)
            return false; // overlong
        if (c == 0xed && second >= 0xa0)
            return false; // surrogates
        if (c == 0xef) {
            const unsigned char third = p[2];
            if (second == 0xbb && third == 0xbf)
                return false; // byte order mark
            if (second == 0xb7 && third >= 0x90 && third <= 0xaf)
                return false; // noncharacters U+FDD0..U+FDEF
            if (second == 0xbf && third >= 0xbe)
                return false; // noncharacters U+FFFE, U+FFFF
        }
        p += 3;
    }
    return true;
}

} // namespace

void appendJsonString(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out.append('"');
    // Plain runs are copied whole; only the characters JSON reserves are written one by one.
    const char* data = utf8.constData();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        // U+FEFF is written as an escape: a JSON reader that decodes strings as UTF-8 (Qt's
        // among them) drops it as a byte-order mark when it starts a string.
        if (c == 0xEF && i + 2 < utf8.size() && data[i + 1] == '\xBB' && data[i + 2] == '\xBF') {
            out.append(data + runStart, i - runStart);
            out.append("\\ufeff");
            i += 2;
            runStart = i + 1;
            continue;
        }
        if (!needsEscape(c))
            continue;
        out.append(data + runStart, i - runStart);
        appendEscaped(out, c);
        runStart = i + 1;
    }
    out.append(data + runStart, utf8.size() - runStart);
    out.append('"');
}

void appendJsonString(QByteArray& out, QByteArrayView utf8)
{
    if (!isPlainJsonUtf8(utf8)) {
        appendJsonString(out, textFromUtf8(utf8));
        return;
    }
    out.append('"');
    out.append(utf8);
    out.append('"');
}

void appendJsonValue(QByteArray& out, const SqlValue& value)
{
    switch (value.kind()) {
    case SqlValue::Kind::Null:
        out.append("null");
        break;
    case SqlValue::Kind::Integer:
        out.append(QByteArray::number(value.integer()));
        break;
    case SqlValue::Kind::Real:
        if (std::isfinite(value.real()))
            out.append(QString::number(value.real(), 'g', QLocale::FloatingPointShortest).toLatin1());
        else
            out.append("null");
        break;
    case SqlValue::Kind::Text:
        appendJsonString(out, value.text());
        break;
    case SqlValue::Kind::Blob:
        appendJsonString(out, QString::fromLatin1(value.blob().toBase64()));
        break;
    case SqlValue::Kind::Bool:
        out.append(value.boolean() ? "true" : "false");
        break;
    }
}
