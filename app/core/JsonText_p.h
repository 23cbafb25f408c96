#pragma once

// Ordered JSON text for the exchange records: QJsonObject sorts its keys, and the records' member
// order is part of the format.
#include <QByteArray>
#include <QString>

namespace detail {

inline void appendJsonString(QByteArray& out, const QString& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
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
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.append(hex[c >> 4]);
                out.append(hex[c & 0x0F]);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

} // namespace detail
