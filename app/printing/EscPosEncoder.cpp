/*
 * Turns a laid-out printout into the bytes a receipt printer understands. encodePrintout drives
 * it: reset, code table, then each line from layoutPrintout as a feed, an image or text, and at
 * the end feed, cut and the optional drawer pulse. EscPosEncoder only appends to its buffer and
 * knows nothing of the printer's current style, so encodePrintout tracks bold and size itself.
 * Text bytes come from encodeTextForCodepage and image bytes from rasterBands.
 */
#include "printing/EscPosEncoder.h"

#include "printing/PrintoutLayout.h"

#include <QHash>

#include <utility>

namespace {

// IBM code page 857 at 0x80..0xAF, in byte order.
constexpr char16_t cp857High[] = u"ÇüéâäàåçêëèïîıÄÅÉæÆôöòûùİÖÜø£ØŞşáíóúñÑĞğ¿®¬½¼¡«»";
// The literal ends in a null character, hence the minus one. A character added or lost would shift
// the codes of those after it, and this stops the build when the count is no longer 48.
static_assert(std::size(cp857High) - 1 == 0x30);

const QHash<char32_t, quint8>& cp857Table()
{
    static const QHash<char32_t, quint8> table = [] {
        QHash<char32_t, quint8> t;
        for (int i = 0; i < 0x30; ++i)
            t.insert(cp857High[i], quint8(0x80 + i));
        // The degree sign lies outside the contiguous block above, so it is added by hand.
        t.insert(U'°', 0xF8);
        return t;
    }();
    return table;
}

const QHash<char32_t, quint8>& windows1254Table()
{
    static const QHash<char32_t, quint8> table = [] {
        QHash<char32_t, quint8> t{{U'Ğ', 0xD0}, {U'İ', 0xDD}, {U'Ş', 0xDE}, {U'ğ', 0xF0}, {U'ı', 0xFD},
                                  {U'ş', 0xFE}, {U'€', 0x80}, {U'‚', 0x82}, {U'„', 0x84}, {U'…', 0x85},
                                  {U'‘', 0x91}, {U'’', 0x92}, {U'“', 0x93}, {U'”', 0x94}, {U'•', 0x95},
                                  {U'–', 0x96}, {U'—', 0x97}};
        // From 160 to 255 this page matches Unicode, except at six positions that hold Turkish
        // letters. Those six are skipped: 208, for example, is Ğ here, so the Unicode character
        // 208 must not be mapped to it.
        for (char32_t c = 160; c <= 255; ++c) {
            if (c != 208 && c != 221 && c != 222 && c != 240 && c != 253 && c != 254)
                t.insert(c, quint8(c));
        }
        return t;
    }();
    return table;
}

const QHash<char32_t, char>& transliteration()
{
    static const QHash<char32_t, char> table{
        {U'Ç', 'C'}, {U'ç', 'c'}, {U'Ğ', 'G'}, {U'ğ', 'g'}, {U'İ', 'I'}, {U'ı', 'i'}, {U'Ö', 'O'},
        {U'ö', 'o'}, {U'Ş', 'S'}, {U'ş', 's'}, {U'Ü', 'U'}, {U'ü', 'u'}, {U'Â', 'A'}, {U'â', 'a'},
        {U'Î', 'I'}, {U'î', 'i'}, {U'Û', 'U'}, {U'û', 'u'}, {U'É', 'E'}, {U'é', 'e'}, {U'è', 'e'},
        {U'ê', 'e'}, {U'ë', 'e'}, {U'Ä', 'A'}, {U'ä', 'a'}, {U'à', 'a'}, {U'á', 'a'}, {U'ñ', 'n'},
        {U'Ñ', 'N'}, {U'ó', 'o'}, {U'ú', 'u'}, {U'í', 'i'}, {U'°', 'o'}};
    return table;
}

} // namespace

void EscPosEncoder::initialize() { m_bytes.append("\x1B\x40", 2); }

void EscPosEncoder::selectCodeTable(quint8 table)
{
    m_bytes.append("\x1B\x74", 2);
    m_bytes.append(char(table));
}

void EscPosEncoder::setBold(bool on)
{
    m_bytes.append("\x1B\x45", 2);
    m_bytes.append(char(on ? 1 : 0));
}

void EscPosEncoder::setSize(ReceiptTextSize size)
{
    m_bytes.append("\x1D\x21", 2);
    m_bytes.append(char(escPosSize(size)));
}

// The count is a single byte, so it is clamped; 300 would otherwise wrap round to 44.
void EscPosEncoder::feedLines(int lines)
{
    m_bytes.append("\x1B\x64", 2);
    m_bytes.append(char(quint8(qBound(0, lines, 255))));
}

// The length is given because the command contains a zero byte, at which a plain C string would
// end. The same goes for openDrawer.
void EscPosEncoder::cut() { m_bytes.append("\x1D\x56\x42\x00", 4); }

void EscPosEncoder::openDrawer() { m_bytes.append("\x1B\x70\x00\x19\xFA", 5); }

void EscPosEncoder::justify(ReceiptAlign align)
{
    m_bytes.append("\x1B\x61", 2);
    m_bytes.append(char(alignIndex(align)));
}

void EscPosEncoder::raw(const QByteArray& bytes) { m_bytes.append(bytes); }

QByteArray encodePrintout(const Printout& printout, const PrintOptions& options)
{
    EscPosEncoder encoder;
    encoder.initialize();
    encoder.selectCodeTable(escPosTable(options.codepage));
    // These start values match the printer's state after the reset, so an ordinary first line
    // needs no style command.
    bool bold = false;
    ReceiptTextSize size = ReceiptTextSize::normal;
    for (const PrintLine& line : layoutPrintout(printout, options)) {
        if (line.isFeed()) {
            encoder.feedLines(qMin(line.feedLines, 255));
        } else if (line.isImage()) {
            encoder.justify(line.align);
            encoder.raw(rasterBands(*line.image));
            // Text lines carry their alignment in their spaces, so the printer must be back at
            // left before the next one, or it would be shifted twice.
            encoder.justify(ReceiptAlign::left);
        } else {
            if (line.bold != bold)
                encoder.setBold(line.bold);
            if (line.size != size)
                encoder.setSize(line.size);
            bold = line.bold;
            size = line.size;
            encoder.raw(encodeTextForCodepage(options.codepage, line.text));
            encoder.raw(QByteArrayLiteral("\n"));
        }
    }
    // Styles are switched off before the final feed, so that it runs at normal size.
    if (bold)
        encoder.setBold(false);
    if (size != ReceiptTextSize::normal)
        encoder.setSize(ReceiptTextSize::normal);
    encoder.feedLines(4);
    encoder.cut();
    if (printout.openDrawer)
        encoder.openDrawer();
    return encoder.takeBytes();
}

QByteArray encodeTextForCodepage(EscPosCodepage codepage, const QString& text)
{
    const QString normalized = normalizeReceiptText(codepage, text);
    const QHash<char32_t, quint8>* table = codepage == EscPosCodepage::cp857     ? &cp857Table()
                                           : codepage == EscPosCodepage::wpc1254 ? &windows1254Table()
                                                                                 : nullptr;
    QByteArray out;
    out.reserve(normalized.size());
    const QChar* units = normalized.constData();
    const qsizetype size = normalized.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i].unicode();
        // Control bytes never reach the printer as such, so a stray ESC in a name can't start a
        // command. A line break becomes a space, because encodePrintout ends each line itself.
        if (c < 0x20 || c == 0x7F) {
            out.append(c == u'\n' ? ' ' : '?');
            continue;
        }
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        // A character outside the Basic Multilingual Plane (a surrogate pair) is one "?".
        if (QChar::isSurrogate(c)) {
            // Skips the low half of a pair, so the pair gives one "?"; a lone half gives one as
            // well.
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1].unicode()))
                ++i;
            out.append('?');
            continue;
        }
        if (table) {
            if (const auto mapped = table->constFind(c); mapped != table->constEnd()) {
                out.append(char(*mapped));
                continue;
            }
        }
        const auto letter = transliteration().constFind(c);
        out.append(letter != transliteration().constEnd() ? *letter : '?');
    }
    return out;
}

QByteArray rasterBands(const MonoBitmap& bitmap)
{
    QByteArray out;
    const int bytesPerRow = bitmap.bytesPerRow();
    // A bitmap 600 rows high gives bands of 256, 256 and 88 rows; one without rows gives no bytes.
    for (int first = 0; first < bitmap.height(); first += 256) {
        const int rows = qBound(1, bitmap.height() - first, 256);
        // Width in bytes and height in rows each go low byte first: 256 rows are 00 01.
        const char header[] = {0x1D,
                               0x76,
                               0x30,
                               0x00,
                               char(bytesPerRow & 0xFF),
                               char(bytesPerRow >> 8),
                               char(rows & 0xFF),
                               char(rows >> 8)};
        out.append(header, sizeof header);
        out.append(bitmap.bits().mid(qsizetype(first) * bytesPerRow, qsizetype(rows) * bytesPerRow));
    }
    return out;
}
