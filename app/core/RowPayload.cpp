/*
 * Turns database rows into the JSON objects that travel with changes, and quotes names for SQL
 * text. There are two routes to the same payload: encodeRowPayload builds a map from a finished
 * result row, and appendRowPayloadJson writes bytes straight from a cursor. Both follow the
 * declared column order and turn integer-stored booleans into true or false, so a change to one
 * route has to be made in the other.
 */
#include "core/RowPayload.h"

#include "data/JsonText.h"
#include "data/Utf8Text.h"

#include <QLocale>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace {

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
        // Two-byte forms start at 0xc2 because 0xc0 and 0xc1 could only encode ASCII overlong. "é"
        // is c3 a9 and passes.
        if (c >= 0xc2 && c <= 0xdf) {
            if (!continuation(p + 1))
                return false;
            p += 2;
            continue;
        }
        // Valid four-byte characters, such as emoji, also end here; they merely take the slower
        // path.
        if (c < 0xe0 || c > 0xef || !continuation(p + 1) || !continuation(p + 2))
            return false; // four-byte forms and malformed input
        const unsigned char second = p[1];
        // e0 80 80 would spell U+0000 in three bytes; real three-byte characters begin at e0 a0
        // 80, U+0800.
        if (c == 0xe0 && second < 0xa0)
            return false; // overlong
        // ed a0 80 would be U+D800, half of a UTF-16 pair.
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

ValueMap encodeRowPayload(const TableDefinition& table, const ResultRow& row)
{
    const detail::TableLayout& layout = table.layout();
    ValueMap payload;
    // When the names match in order, values are taken by position; otherwise each is looked up by
    // name.
    const bool sameOrder = row.size() == layout.columnCount && row.columnNames() == layout.sqlNames;
    for (int i = 0; i < layout.columnCount; ++i) {
        SqlValue value = sameOrder ? row.at(i) : row.value(layout.sqlNames[i]);
        // Booleans are stored as integers: 0 becomes false, any other integer true. NULL is not an
        // integer and stays NULL.
        if (layout.columns[i].sqlType == SqlType::Boolean && value.kind() == SqlValue::Kind::Integer)
            value = SqlValue(value.integer() != 0);
        payload.append(layout.sqlNames[i], std::move(value));
    }
    return payload;
}

void appendRowPayloadJson(QByteArray& out, const TableDefinition& table, const detail::RowCursor& cursor)
{
    const detail::TableLayout& layout = table.layout();
    // Columns are read by position, so the cursor's query must select them in declared order.
    Q_ASSERT(cursor.columnCount() == layout.columnCount);
    out.append('{');
    for (int i = 0; i < layout.columnCount; ++i) {
        if (i > 0)
            out.append(',');
        out.append(layout.jsonKeys[i]);
        switch (cursor.storage(i)) {
        case detail::RowCursor::Storage::Null:
            out.append("null");
            break;
        case detail::RowCursor::Storage::Integer: {
            const qint64 value = cursor.integer(i);
            if (layout.columns[i].sqlType == SqlType::Boolean) {
                out.append(value != 0 ? "true" : "false");
            } else {
                // The longest qint64, -9223372036854775808, has 20 characters. to_chars adds no
                // terminator, so the length comes from result.ptr.
                char digits[24];
                const auto result = std::to_chars(digits, digits + sizeof digits, value);
                out.append(digits, result.ptr - digits);
            }
            break;
        }
        case detail::RowCursor::Storage::Real: {
            const double value = cursor.real(i);
            // JSON has no notation for infinity or NaN, so these become null.
            if (std::isfinite(value))
                out.append(QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1());
            else
                out.append("null");
            break;
        }
        case detail::RowCursor::Storage::Text: {
            const QByteArrayView text = cursor.bytes(i);
            if (isPlainJsonUtf8(text)) {
                out.append('"');
                out.append(text);
                out.append('"');
            } else {
                appendJsonString(out, textFromUtf8(text));
            }
            break;
        }
        case detail::RowCursor::Storage::Blob:
            // JSON cannot hold raw bytes, so a blob travels as Base64 text.
            appendJsonString(out, QString::fromLatin1(cursor.bytes(i).toByteArray().toBase64()));
            break;
        }
    }
    out.append('}');
}

QString quotedColumnList(const TableDefinition& table)
{
    return table.layout().quotedNames.join(QStringLiteral(", "));
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // An inner quote is doubled, so a"b becomes "a""b" and cannot end the identifier early.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
