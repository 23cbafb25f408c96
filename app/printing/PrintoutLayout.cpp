/*
 * Turns a Printout into fixed-width lines, block by block in print order. The text helpers take
 * the line width from paper and text size, normalise the text for the codepage, then wrap and pad
 * it. Normalising has to come before measuring, because one character may become two or three.
 * Widths count QString units, and alignment of text is expressed in spaces; only image lines carry
 * an alignment of their own.
 */
#include "printing/PrintoutLayout.h"

#include "data/tables/PrintersTable.h"
#include "printing/LogoRaster.h"

#include <QStringBuilder>

#include <algorithm>

namespace {

// Text at or past the width comes back uncut, which also keeps the count of spaces from going
// negative; callers that need a limit wrap first.
QString padRight(const QString& text, int width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

QString padLeft(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

// The characters per line of a text size on this paper.
int lineWidth(const PrintOptions& options, ReceiptTextSize size)
{
    // Integer division: 48 characters at a width factor of 2 leave 24.
    return charsPerLine(options.paper) / widthFactor(size);
}

// Feed count and image keep their defaults, which is what marks the result as a text line.
PrintLine textLine(QString text, bool bold, ReceiptTextSize size)
{
    PrintLine line;
    line.text = std::move(text);
    line.bold = bold;
    line.size = size;
    return line;
}

void layoutText(const TextBlock& block, const PrintOptions& options, QList<PrintLine>& out)
{
    const int width = lineWidth(options, block.size);
    for (const QString& line : wrapText(normalizeReceiptText(options.codepage, block.text), width))
        out.append(textLine(alignText(line, width, block.align), block.bold, block.size));
}

void layoutRow(const RowBlock& block, const PrintOptions& options, QList<PrintLine>& out)
{
    const int width = lineWidth(options, block.size);
    const QString value = normalizeReceiptText(options.codepage, block.value);
    const QString label = normalizeReceiptText(options.codepage, block.label);
    // The value moves below the label only when it takes more than half the line and the two do
    // not fit with a space between. At width 32, a label of 10 and a value of 25 need 36, so they
    // split; a label of 5 and a value of 20 need 26 and stay together.
    if (value.size() > width / 2 && label.size() + 1 + value.size() > width) {
        out.append(textLine(padRight(label, width), block.bold, block.size));
        for (const QString& piece : wrapText(value, width))
            out.append(textLine(padLeft(piece, width), block.bold, block.size));
        return;
    }
    // The label wraps in what the value and one space leave: 23 columns for a value of 8 at width
    // 32. The value then shares the last label line, and wrapText returns at least one line, so
    // back() is valid.
    const QStringList labelLines = wrapText(label, qBound(1, width - int(value.size()) - 1, width));
    for (qsizetype i = 0; i + 1 < labelLines.size(); ++i)
        out.append(textLine(padRight(labelLines[i], width), block.bold, block.size));
    const QString& last = labelLines.back();
    const int gap = width - int(last.size()) - int(value.size());
    out.append(textLine(last % QString(qMax(gap, 1), QLatin1Char(' ')) % value, block.bold, block.size));
}

void layoutItem(const ItemBlock& block, const PrintOptions& options, QList<PrintLine>& out)
{
    const int width = lineWidth(options, block.size);
    const QString quantity = normalizeReceiptText(options.codepage, block.quantityText);
    const int column = int(quantity.size()) + 1;
    const QString amount =
        block.amountText ? normalizeReceiptText(options.codepage, *block.amountText) : QString();
    // The name gets what the quantity column and the amount with its space leave. At width 32,
    // "2x" takes 3 and "45.00" takes 6, leaving 23. The floor of 4 keeps a long amount from
    // squeezing the name out.
    const int nameWidth = qBound(4, width - column - (amount.isEmpty() ? 0 : int(amount.size()) + 1), width);
    const QStringList nameLines = wrapText(normalizeReceiptText(options.codepage, block.name), nameWidth);
    for (qsizetype k = 0; k < nameLines.size(); ++k) {
        const QString line =
            (k == 0 ? padRight(quantity, column) : QString(column, QLatin1Char(' '))) + nameLines[k];
        // The amount stands beside the first name line only; later lines are indented under the
        // name.
        if (k == 0 && !amount.isEmpty()) {
            const int gap = width - int(line.size()) - int(amount.size());
            out.append(
                textLine(line % QString(qMax(gap, 1), QLatin1Char(' ')) % amount, block.bold, block.size));
        } else {
            out.append(textLine(padRight(line, width), block.bold, block.size));
        }
    }
    const QString indent(column, QLatin1Char(' '));
    for (const QString& subLine : block.subLines) {
        // Sub-lines have no amount beside them, so they may run to the right edge. They are never
        // bold, even under a bold item.
        for (const QString& piece : wrapText(normalizeReceiptText(options.codepage, subLine), width - column))
            out.append(textLine(padRight(indent + piece, width), false, block.size));
    }
}

} // namespace

PrintOptions printOptionsFor(qint64 paperWidth, const QString& codepage)
{
    // A codepage code that matches no known one falls back to cp857.
    return PrintOptions{paperWidthFor(paperWidth),
                        enumByCodeOrNull<EscPosCodepage>(codepage).value_or(EscPosCodepage::cp857)};
}

PrintOptions printOptionsFor(const Printer& printer)
{
    return printOptionsFor(printer.paperWidth, printer.codepage);
}

QList<PrintLine> layoutPrintout(const Printout& printout, const PrintOptions& options)
{
    QList<PrintLine> lines;
    for (const PrintBlock& block : printout.blocks) {
        std::visit(
            [&](const auto& element) {
                using T = std::decay_t<decltype(element)>;
                if constexpr (std::is_same_v<T, TextBlock>) {
                    layoutText(element, options, lines);
                } else if constexpr (std::is_same_v<T, RowBlock>) {
                    layoutRow(element, options, lines);
                } else if constexpr (std::is_same_v<T, ItemBlock>) {
                    layoutItem(element, options, lines);
                } else if constexpr (std::is_same_v<T, SeparatorBlock>) {
                    const QChar c = element.character.isEmpty() ? QLatin1Char('-') : element.character.at(0);
                    lines.append(
                        textLine(QString(charsPerLine(options.paper), c), false, ReceiptTextSize::normal));
                } else if constexpr (std::is_same_v<T, FeedBlock>) {
                    PrintLine line;
                    // At least 1, because a count of 0 would make isFeed() false and turn the feed
                    // into an empty text line.
                    line.feedLines = qBound(1, element.lines, 255);
                    lines.append(line);
                } else {
                    // The last branch takes whatever type the tests above did not, today only
                    // ImageBlock. Multiplying before dividing matters in integers: 576 dots at 50
                    // percent give 288, while 50 / 100 alone would be 0.
                    const int width = dotWidth(options.paper) * qBound(10, element.widthPercent, 100) / 100;
                    // An image that yields no bitmap adds no line at all.
                    if (MonoBitmapPtr bitmap = cachedLogoRaster(element.data, width)) {
                        PrintLine line;
                        line.image = std::move(bitmap);
                        line.align = element.align;
                        lines.append(line);
                    }
                }
            },
            block);
    }
    return lines;
}

// Fills lines greedily: at width 10, "one two three four" becomes "one two" and "three four".
// Widths below 1 return the text whole, since the cutting loop below could never shorten a word by
// them.
QStringList wrapText(const QString& text, int width)
{
    // Most lines fit as they are: one line holding the text, leading spaces aside.
    if (width < 1 ||
        (text.size() <= width && !text.contains(QLatin1Char('\n')) && !text.startsWith(QLatin1Char(' '))))
        return {text};
    QStringList lines;
    for (const QString& source : text.split(QLatin1Char('\n'))) {
        QString current;
        for (QString word : source.split(QLatin1Char(' '))) {
            // A word wider than the line is cut hard, after the pending line is flushed to keep
            // the order. At width 4, "abcdefghij" gives "abcd" and "efgh", and "ij" goes on as an
            // ordinary word.
            while (word.size() > width) {
                if (!current.isEmpty()) {
                    lines.append(current);
                    current.clear();
                }
                lines.append(word.left(width));
                word = word.mid(width);
            }
            // Splitting turns extra spaces into empty words. At the start of a line they vanish
            // here; between words they are kept by the last branch.
            if (current.isEmpty())
                current = word;
            else if (current.size() + 1 + word.size() > width) {
                lines.append(current);
                current = word;
            } else {
                current += QLatin1Char(' ') + word;
            }
        }
        // Appended even when empty, so a blank source line stays a blank printed line.
        lines.append(current);
    }
    return lines;
}

QString alignText(const QString& line, int width, ReceiptAlign align)
{
    if (line.size() >= width)
        return line;
    switch (align) {
    case ReceiptAlign::right:
        return padLeft(line, width);
    case ReceiptAlign::center:
        // An odd space goes to the right: 5 characters in 10 get 2 before and 3 after.
        return padRight(QString(int(width - line.size()) / 2, QLatin1Char(' ')) + line, width);
    case ReceiptAlign::left:
        break;
    }
    return padRight(line, width);
}

namespace {

// Whether a character is replaced (or, for the line break, kept while others are not) by the
// normaliser below; most receipt text holds none, and is then used as it is.
bool needsNormalizing(char16_t c, bool windows)
{
    // Has to agree with the replacements in normalizeReceiptText: a character handled there but
    // not reported here would pass unchanged when the text holds no other.
    if (c < 0x20 || c == 0x7F)
        return c != u'\n';
    if (c < 0xA0)
        return false;
    switch (c) {
    case u'\u20BA':
    case u'\u00D7':
    case u'\u2192':
    case u'\u00A0':
    case u'\u202F':
        return true;
    case u'\u20AC':
    case u'\u201C':
    case u'\u201D':
    case u'\u201E':
    case u'\u2018':
    case u'\u2019':
    case u'\u2013':
    case u'\u2014':
    case u'\u00B7':
    case u'\u2022':
    case u'\u2026':
        // Windows-1254 has these characters itself, so they are replaced for the other codepages
        // only.
        return !windows;
    default:
        return false;
    }
}

} // namespace

QString normalizeReceiptText(EscPosCodepage codepage, const QString& text)
{
    const bool windows = codepage == EscPosCodepage::wpc1254;
    if (std::none_of(text.cbegin(), text.cend(),
                     [windows](QChar c) { return needsNormalizing(c.unicode(), windows); }))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    const QChar* units = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i].unicode();
        // A surrogate pair is one character that no replacement concerns: it passes whole.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1].unicode())) {
            out.append(units[i]);
            out.append(units[++i]);
            continue;
        }
        // Each `continue` moves on to the next character of the loop; only the default case
        // reaches the checks below.
        switch (c) {
        case u'\u20BA':
            out.append(QLatin1StringView("TL"));
            continue;
        case u'\u00D7':
            out.append(QLatin1Char('x'));
            continue;
        case u'\u2192':
            out.append(QLatin1StringView("->"));
            continue;
        case u'\u00A0':
        case u'\u202F':
        case u'\t':
        case u'\r':
            // One space for each, so "\r\n" becomes a space and a line break.
            out.append(QLatin1Char(' '));
            continue;
        case u'\n':
            out.append(QLatin1Char('\n'));
            continue;
        default:
            break;
        }
        // Tab, carriage return and line break were dealt with above, so they do not become
        // question marks.
        if (c < 0x20 || c == 0x7F) {
            out.append(QLatin1Char('?'));
            continue;
        }
        // 0xB7 is the lowest character replaced below, so anything under it skips the second
        // switch.
        if (!windows && c >= 0xB7) {
            switch (c) {
            case u'\u20AC':
                out.append(QLatin1StringView("EUR"));
                continue;
            case u'\u201C':
            case u'\u201D':
            case u'\u201E':
                out.append(QLatin1Char('"'));
                continue;
            case u'\u2018':
            case u'\u2019':
                out.append(QLatin1Char('\''));
                continue;
            case u'\u2013':
            case u'\u2014':
            case u'\u00B7':
            case u'\u2022':
                out.append(QLatin1Char('-'));
                continue;
            case u'\u2026':
                out.append(QLatin1StringView("..."));
                continue;
            default:
                break;
            }
        }
        out.append(units[i]);
    }
    return out;
}
