#include "data/JsonText.h"

namespace {

bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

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
