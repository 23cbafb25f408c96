/*
 * Compares encoded printouts byte for byte with the expected ESC/POS stream. A stream starts with
 * five setup bytes that include the code page, continues with the blocks in order, and ends with a
 * seven-byte feed and cut, followed by the drawer pulse if one is asked for. Text is converted for
 * the code page and padded to the paper width, and images become raster bands. The last tests make
 * sure that text can never turn into commands.
 */
#include "printing/EscPosEncoder.h"

#include "QStringPrinter.h"
#include "printing/LogoRaster.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const PrintOptions mm58cp857{PaperWidth::mm58, EscPosCodepage::cp857};

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Makes a one-colour picture in memory, so the image test needs no file. It returns encoded PNG
// bytes, because an image block carries the encoded picture and not its pixels.
QByteArray png(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(EscPosEncoderTest, OneShortLineGivesTheFortyFiveByteStream)
{
    const Printout printout{{TextBlock{"Hello"}}, false};
    // The 45 bytes are 5 of setup, 5 letters, 27 spaces that fill the 32 columns, 1 line feed and
    // 7 for the final feed and cut.
    const QByteArray expected = hex("1B401B740D") + "Hello" + QByteArray(27, ' ') + hex("0A1B64041D564200");
    const QByteArray bytes = encodePrintout(printout, mm58cp857);
    EXPECT_EQ(bytes.size(), 45);
    EXPECT_EQ(bytes, expected);

    Printout drawer = printout;
    // Opening the drawer only appends bytes after the cut; everything before them stays the same.
    drawer.openDrawer = true;
    EXPECT_EQ(encodePrintout(drawer, mm58cp857), expected + hex("1B700019FA"));
    // Only the setup bytes are compared, as the code page number is the part that differs.
    EXPECT_EQ(encodePrintout(printout, {PaperWidth::mm58, EscPosCodepage::wpc1254}).mid(0, 5),
              hex("1B401B7430"));
    // Without blocks the setup and the ending are still sent, 12 bytes in all, with no line feed
    // between them.
    EXPECT_EQ(encodePrintout(Printout{}, {PaperWidth::mm80, EscPosCodepage::ascii}),
              hex("1B401B74001B64041D564200"));
}

TEST(EscPosEncoderTest, StyleBytesAreSentOnlyWhenTheStyleChanges)
{
    const Printout printout{{TextBlock{"A", ReceiptAlign::left, true, ReceiptTextSize::large}, TextBlock{"B"},
                             TextBlock{"C"}, FeedBlock{3},
                             TextBlock{"D", ReceiptAlign::left, true, ReceiptTextSize::tall}},
                            false};
    // Large text is twice as wide, so "A" is padded to 16 columns, while tall text keeps all 32.
    // "C" has the style of "B" and adds no style bytes. The style "D" leaves behind is reset
    // before the ending, so it cannot carry over to the next printout.
    const QByteArray expected = hex("1B401B740D") + hex("1B45011D2111") + "A" + QByteArray(15, ' ') + "\n" +
                                hex("1B45001D2100") + "B" + QByteArray(31, ' ') + "\n" + "C" +
                                QByteArray(31, ' ') + "\n" + hex("1B6403") + hex("1B45011D2101") + "D" +
                                QByteArray(31, ' ') + "\n" + hex("1B45001D2100") + hex("1B64041D564200");
    EXPECT_EQ(encodePrintout(printout, mm58cp857), expected);
}

TEST(EscPosEncoderTest, ImagesGoOutInRasterBandsBetweenJustifications)
{
    // A black 384 × 100 picture at full width on 58 mm paper.
    const Printout printout{{ImageBlock{png(384, 100, Qt::black), 100, ReceiptAlign::center}}, false};
    const QByteArray bytes = encodePrintout(printout, mm58cp857);
    // The raster header holds the width in bytes and the height in rows, low byte first: 384 dots
    // / 8 = 48 = 0x30, and 100 rows = 0x64.
    const QByteArray head = hex("1B401B740D") + hex("1B6101") + hex("1D76300030006400");
    // 48 bytes × 100 rows give 4800 bytes of picture, then 3 restore left alignment and 7 end the
    // printout.
    ASSERT_EQ(bytes.size(), head.size() + 4800 + 3 + 7);
    EXPECT_EQ(bytes.left(head.size()), head);
    EXPECT_EQ(bytes.mid(head.size(), 4800), QByteArray(4800, char(0xFF)));
    EXPECT_EQ(bytes.right(10), hex("1B6100") + hex("1B64041D564200"));

    // A band holds at most 256 rows, so 600 rows split into 256 + 256 + 88. At 2 bytes per row a
    // full band is 512 bytes plus its 8-byte header, which gives the offsets below; 88 is the 0x58
    // in the last header.
    const MonoBitmap tall(16, 600, QByteArray(2 * 600, char(0xAA)));
    const QByteArray bands = rasterBands(tall);
    EXPECT_EQ(bands.size(), 3 * 8 + 2 * 600);
    EXPECT_EQ(bands.mid(0, 8), hex("1D76300002000001"));
    EXPECT_EQ(bands.mid(8 + 512, 8), hex("1D76300002000001"));
    EXPECT_EQ(bands.mid(2 * (8 + 512), 8), hex("1D76300002005800"));
}

TEST(EscPosEncoderTest, TurkishLettersAndSymbolsUseEachCodePage)
{
    struct Case
    {
        QString text;
        EscPosCodepage codepage;
        QByteArray bytes;
    };
    // A character the code page lacks becomes a plain replacement where one is defined, such as
    // "EUR" or "TL", and otherwise a question mark. The emoji takes two UTF-16 units but must give
    // a single "?".
    const Case cases[] = {
        {QStringLiteral("ş"), EscPosCodepage::cp857, hex("9F")},
        {QStringLiteral("ş"), EscPosCodepage::wpc1254, hex("FE")},
        {QStringLiteral("ş"), EscPosCodepage::ascii, "s"},
        {QStringLiteral("ÇĞİÖŞÜçğıöşü"), EscPosCodepage::cp857, hex("80A698999E9A87A78D949F81")},
        {QStringLiteral("ĞİŞğış"), EscPosCodepage::wpc1254, hex("D0DDDEF0FDFE")},
        {QStringLiteral("ÇĞİÖŞÜçğıöşü"), EscPosCodepage::ascii, "CGIOSUcgiosu"},
        {QStringLiteral("€"), EscPosCodepage::wpc1254, hex("80")},
        {QStringLiteral("€"), EscPosCodepage::cp857, "EUR"},
        {QStringLiteral("₺"), EscPosCodepage::wpc1254, "TL"},
        {QStringLiteral("ß"), EscPosCodepage::cp857, "?"},
        {QStringLiteral("ß"), EscPosCodepage::ascii, "?"},
        {QStringLiteral("ß"), EscPosCodepage::wpc1254, hex("DF")},
        {QStringLiteral("°"), EscPosCodepage::cp857, hex("F8")},
        {QStringLiteral("😀"), EscPosCodepage::cp857, "?"},
        // A product name or note carrying ESC/POS commands prints them as text, never as commands.
        {QStringLiteral("Ayran\x1Bp\x00\x19\xFA\x1D"
                        "V"),
         EscPosCodepage::cp857, "Ayran?p??" + hex("A3") + "?V"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeTextForCodepage(c.codepage, c.text), c.bytes) << c.text.toStdString();
}

TEST(EscPosEncoderTest, NoControlByteFromTextReachesTheStream)
{
    // A note with drawer-pulse and cut commands, laid out in every kind of text block.
    const QString hostile = QStringLiteral("Not\x1Bp\x00\x19\xFA kes\x1DV\x42\x00 son\x10\x14\x01");
    const Printout printout{
        {TextBlock{hostile}, RowBlock{hostile, hostile}, ItemBlock{"1x", hostile, "5", {hostile}}}, false};
    const QByteArray bytes = encodePrintout(printout, mm58cp857);
    const QByteArray expectedTail = hex("1B64041D564200");
    ASSERT_TRUE(bytes.endsWith(expectedTail));
    // The setup and the ending contain control bytes of their own, so they are cut off first. The
    // blocks use the default style, so no style commands are expected in between.
    const QByteArray body = bytes.mid(5, bytes.size() - 5 - expectedTail.size());
    // The cast matters where char is signed: an encoded letter such as 0xA3 would be negative and
    // fail the comparison.
    for (const char c : body)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
    EXPECT_FALSE(bytes.contains(hex("1B70")));
}
