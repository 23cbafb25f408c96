/*
 * Checks how receipt blocks become lines of text, with no printer or database involved. A line
 * holds 32 characters on 58 mm paper and 48 on 80 mm, and large text halves that. Most expected
 * lines are written out with their padding, because a text line is filled up to the full width and
 * a single missing space would shift the amounts. Wrapping, alignment, printer options and
 * character replacement are also tested through their own functions.
 */
#include "printing/PrintoutLayout.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

const PrintOptions mm58{PaperWidth::mm58, EscPosCodepage::cp857};
const PrintOptions mm80{PaperWidth::mm80, EscPosCodepage::cp857};

QStringList texts(const QList<PrintLine>& lines)
{
    QStringList out;
    for (const PrintLine& line : lines)
        out.append(line.text);
    return out;
}

// Lays out a single block and keeps just the texts. Tests that look at bold, size or feed call
// layoutPrintout themselves.
QStringList layout(const PrintBlock& block, const PrintOptions& options = mm58)
{
    return texts(layoutPrintout(Printout{{block}, false}, options));
}

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

} // namespace

TEST(PrintoutLayoutTest, TextBlocksAreWrappedAlignedAndPaddedToTheirSizesWidth)
{
    EXPECT_EQ(layout(TextBlock{"Hello"}), QStringList{"Hello" + spaces(27)});
    EXPECT_EQ(layout(TextBlock{"Hello", ReceiptAlign::left, true, ReceiptTextSize::large}),
              QStringList{"Hello" + spaces(11)});
    // Of the 27 free columns 13 go to the left and 14 to the right: when the space is odd, the
    // extra one goes to the right.
    EXPECT_EQ(layout(TextBlock{"Hello", ReceiptAlign::center}),
              QStringList{spaces(13) + "Hello" + spaces(14)});
    EXPECT_EQ(layout(TextBlock{"Hello", ReceiptAlign::right}, mm80), QStringList{spaces(43) + "Hello"});
    EXPECT_EQ(layout(TextBlock{QString(40, QLatin1Char('a'))}),
              (QStringList{QString(32, QLatin1Char('a')), QString(8, QLatin1Char('a')) + spaces(24)}));
    // A line break in the text starts a new printed line, and the second line must carry the same
    // weight and size as the first.
    const QList<PrintLine> lines = layoutPrintout(
        Printout{{TextBlock{"a\nb", ReceiptAlign::left, true, ReceiptTextSize::tall}}, false}, mm58);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].bold);
    EXPECT_EQ(lines[1].size, ReceiptTextSize::tall);
}

TEST(PrintoutLayoutTest, RowsPutTheValueAtTheRightEdgeOrOnItsOwnLine)
{
    EXPECT_EQ(layout(RowBlock{"Masa1", "123456789"}), QStringList{"Masa1" + spaces(18) + "123456789"});
    const QString label = QString(15, QLatin1Char('L'));
    const QString value = QString(20, QLatin1Char('V'));
    // 15 and 20 characters do not fit into 32, so the value moves to a second line, pushed right
    // by 12 spaces.
    EXPECT_EQ(layout(RowBlock{label, value}), (QStringList{label + spaces(17), spaces(12) + value}));
    // A long label wraps in the space the value leaves; its last line ends with the value.
    EXPECT_EQ(layout(RowBlock{"Online siparis platformlari toplami", "12,50"}),
              (QStringList{"Online siparis" + spaces(18), "platformlari toplami" + spaces(7) + "12,50"}));
}

TEST(PrintoutLayoutTest, ItemsHaveAQuantityColumnAnAmountAndIndentedSubLines)
{
    // The quantity and its space take 3 columns, and sub-lines are indented by the same 3. The
    // first line adds up to 48: 14 for quantity and name, 28 spaces and 6 for the amount.
    EXPECT_EQ(layout(ItemBlock{"2x", "Adana kebap", QStringLiteral("990,00"), {"+ Acılı"}}, mm80),
              (QStringList{"2x Adana kebap" + spaces(28) + "990,00", spaces(3) + "+ Acılı" + spaces(38)}));
    // An amount too long for a name column of 4 still leaves 4 and overflows the line.
    const QStringList narrow = layout(ItemBlock{"1x", "Lahmacun", QString(30, QLatin1Char('9')), {}});
    // The line is 38 long: 3 for the quantity, 4 for the name, a space and 30 for the amount. The
    // rest of the name follows below, padded to the normal 32.
    EXPECT_EQ(narrow.front(), "1x Lahm " + QString(30, QLatin1Char('9')));
    EXPECT_EQ(narrow.back(), spaces(3) + "acun" + spaces(25));
}

TEST(PrintoutLayoutTest, SeparatorsFeedsAndImagesFollowTheirRules)
{
    // An empty separator falls back to dashes, and of a longer one just the first character is
    // repeated.
    EXPECT_EQ(layout(SeparatorBlock{""}), QStringList{QString(32, QLatin1Char('-'))});
    EXPECT_EQ(layout(SeparatorBlock{"=*"}, mm80), QStringList{QString(48, QLatin1Char('='))});
    const auto feed = [](int lines) {
        return layoutPrintout(Printout{{FeedBlock{lines}}, false}, mm58).front().feedLines;
    };
    // Feeds are held between 1 and 255, the largest number that fits in one byte.
    EXPECT_EQ(feed(0), 1);
    EXPECT_EQ(feed(300), 255);
    // Data that cannot be read as an image gives no line at all, not even an empty one.
    EXPECT_TRUE(layoutPrintout(Printout{{ImageBlock{"not an image", 50}}, false}, mm58).isEmpty());
}

TEST(PrintoutLayoutTest, WrappingKeepsSourceLinesAndCutsOnlyOverlongWords)
{
    EXPECT_EQ(wrapText("", 10), QStringList{""});
    EXPECT_EQ(wrapText("a\n\nb", 10), (QStringList{"a", "", "b"}));
    EXPECT_EQ(wrapText("  lead", 10), QStringList{"lead"});
    // Spaces inside a line are kept as typed, while those at its start are dropped, as the case
    // above shows.
    EXPECT_EQ(wrapText("ab  cd", 10), QStringList{"ab  cd"});
    EXPECT_EQ(wrapText("abcde", 5), QStringList{"abcde"});
    // The long word does not fit beside xy, so it starts on a new line and is then cut into 5 and
    // 3 characters.
    EXPECT_EQ(wrapText("xy abcdefgh", 5), (QStringList{"xy", "abcde", "fgh"}));
    // A width of 0 turns wrapping off instead of looping or cutting. In the same spirit alignText
    // returns a text that is already too wide as it is.
    EXPECT_EQ(wrapText("anything", 0), QStringList{"anything"});
    EXPECT_EQ(alignText("toolong", 4, ReceiptAlign::center), "toolong");
}

TEST(PrintoutLayoutTest, PrinterRowsGiveTheirPaperAndCodePage)
{
    struct Case
    {
        qint64 width;
        QString codepage;
        PrintOptions expected;
    };
    // A width above 58 counts as 80 mm paper, so 59 does and 0 does not. Code page names are
    // matched with their case: the lower-case ascii is unknown and falls back to cp857.
    const Case cases[] = {
        {80, "CP857", {PaperWidth::mm80, EscPosCodepage::cp857}},
        {58, "WPC1254", {PaperWidth::mm58, EscPosCodepage::wpc1254}},
        {59, "ASCII", {PaperWidth::mm80, EscPosCodepage::ascii}},
        {0, "ascii", {PaperWidth::mm58, EscPosCodepage::cp857}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printOptionsFor(c.width, c.codepage), c.expected)
            << c.width << " " << c.codepage.toStdString();
}

TEST(PrintoutLayoutTest, NormalisationReplacesWhatCodePagesLackAndDisarmsControlCharacters)
{
    struct Case
    {
        QString in;
        EscPosCodepage codepage;
        QString out;
    };
    // The result depends on the code page: the euro sign stays in wpc1254 but is spelled out for
    // cp857. Special spaces, tabs and carriage returns turn into a plain space and other control
    // characters into a question mark. The line feed is kept, since the layout splits on it.
    // Replacing can lengthen a text, so it has to come before widths are measured.
    const Case cases[] = {
        {QStringLiteral("₺5"), EscPosCodepage::wpc1254, "TL5"},
        {QStringLiteral("€ “a” ‘b’ – … • ·"), EscPosCodepage::cp857, "EUR \"a\" 'b' - ... - -"},
        {QStringLiteral("€ “a” – …"), EscPosCodepage::wpc1254, QStringLiteral("€ “a” – …")},
        {QStringLiteral("2×3 → x\u00A0y\u202Fz\tw"), EscPosCodepage::ascii, "2x3 -> x y z w"},
        // ESC @, GS V, DLE, DEL and a carriage return from a note never reach the printer as bytes.
        {QStringLiteral("a\x1B@b\x1DVc\x10\x7F\r\nd"), EscPosCodepage::cp857, "a?@b?Vc?? \nd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeReceiptText(c.codepage, c.in), c.out) << c.in.toStdString();
    // "₺" counts as two characters once normalised.
    EXPECT_EQ(layout(RowBlock{"Toplam", QStringLiteral("₺1")}).front().size(), 32);
}
