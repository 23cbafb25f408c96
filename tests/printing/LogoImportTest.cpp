/*
 * Feeds encoded pictures to the logo import and checks both the PNG it makes and the reasons it
 * gives for refusing one. Helpers draw or forge the input in memory, so no picture files are
 * needed. The import yields base64 text or a refusal, while the preparation step yields PNG bytes
 * or nothing; the tests decode the bytes again and look at size and colour. The width, the
 * fallback width and the byte limits are checked from both sides.
 */
#include "printing/LogoImport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// A negative quality leaves the writer at its own default. The write is checked with EXPECT
// because ASSERT cannot be used in a function that returns a value.
QByteArray encodeImage(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A red square on a transparent background.
QImage logo(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill must come before the square is drawn.
    // At 1200 × 600 the square covers x 300 to 599 and y 150 to 299.
    image.fill(Qt::transparent);
    for (int y = height / 4; y < height / 2; ++y)
        for (int x = width / 4; x < width / 2; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    return image;
}

// Noise compresses badly: its PNG stays large.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same noise on each run, so the PNG sizes compared with the limit do
    // not vary.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

// Bitwise CRC-32 as PNG chunks use it. The subtraction turns the low bit into a mask of all ones
// or all zeros, so the polynomial is applied just when that bit is set.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // Without the cast a negative char would be sign-extended and spoil the upper 24 bits.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG header that declares `side` × `side` pixels (the pixel data is not there).
QByteArray declaringSide(quint32 side)
{
    // Starts from a real 16 × 16 PNG, then overwrites the width at offset 16 and the height at
    // offset 20, highest byte first: 20 000 is stored as 00 00 4E 20.
    QByteArray png = encodeImage(QImage(16, 16, QImage::Format_RGB32), "PNG");
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(side >> (24 - 8 * i));
        png[20 + i] = char(side >> (24 - 8 * i));
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12. It has
    // to be computed after the patch, or a reader could reject the header as damaged instead of
    // judging its size.
    const quint32 crc = crc32(png.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

QImage decoded(const QByteArray& png) { return QImage::fromData(png, "PNG"); }

} // namespace

TEST(LogoImportTest, AWideLogoBecomesAGreyPngOfThePaperWidthWithWhiteForTransparency)
{
    const std::optional<QByteArray> png = prepareLogoPng(encodeImage(logo(1200, 600), "PNG"));
    ASSERT_TRUE(png);
    const QImage image = decoded(*png);
    ASSERT_EQ(image.size(), QSize(576, 288));
    EXPECT_EQ(qRed(image.pixel(10, 10)), 255); // transparent corner
    EXPECT_TRUE(image.allGray());
    // Three eighths lies in the middle of the square, at (216, 108), well away from edges that
    // scaling may blend with the background.
    const QRgb square = image.pixel(576 * 3 / 8, 288 * 3 / 8);
    EXPECT_EQ(qRed(square), 76); // 0.299 × 255, rounded

    // A narrower picture keeps its size.
    EXPECT_EQ(decoded(*prepareLogoPng(encodeImage(logo(300, 100), "PNG"))).size(), QSize(300, 100));
}

TEST(LogoImportTest, ImportGivesBase64AndFallsBackToTheNarrowWidthWhenThePngIsTooLarge)
{
    const auto small = importLogoData(encodeImage(logo(800, 400), "PNG"));
    ASSERT_TRUE(std::holds_alternative<QString>(small));
    EXPECT_EQ(decoded(QByteArray::fromBase64(std::get<QString>(small).toLatin1())).width(), 576);

    // Grey noise at 576 dots is above 409 600 bytes; at 384 it is below.
    const auto photo = importLogoData(encodeImage(noise(1000, 900), "PNG"));
    ASSERT_TRUE(std::holds_alternative<QString>(photo));
    const QByteArray png = QByteArray::fromBase64(std::get<QString>(photo).toLatin1());
    EXPECT_LE(png.size(), LogoLimits::maxPngBytes);
    EXPECT_EQ(decoded(png).width(), 384);

    // Still too large at 384 dots.
    const auto tall = importLogoData(encodeImage(noise(384, 2400), "PNG"));
    // This picture is already 384 wide, so the narrow width cannot shrink it and the import has to
    // refuse it.
    ASSERT_TRUE(std::holds_alternative<LogoRefusal>(tall));
    EXPECT_EQ(std::get<LogoRefusal>(tall), LogoRefusal::tooLarge);
}

TEST(LogoImportTest, BadFilesAreRefusedWithTheirReason)
{
    const QByteArray png = encodeImage(logo(200, 100), "PNG");
    // JPEG has no alpha channel, so the picture is converted to an opaque format first.
    const QByteArray jpeg = encodeImage(logo(200, 100).convertToFormat(QImage::Format_RGB32), "JPEG", 90);
    // A picture declaring 20 000 × 20 000 pixels: its header alone is read.
    const QByteArray huge = declaringSide(20000);
    // In the last case a valid PNG is padded with zeros until it exceeds the file limit by its own
    // length. The picture itself is readable, so its size is what must cause the refusal.
    const struct
    {
        const char* name;
        QByteArray bytes;
        LogoRefusal refusal;
    } cases[] = {
        {"text", QByteArrayLiteral("not a picture at all"), LogoRefusal::notAnImage},
        {"truncated png", png.left(png.size() / 2), LogoRefusal::notAnImage},
        {"truncated jpeg", jpeg.left(jpeg.size() - 40), LogoRefusal::notAnImage},
        {"too many pixels", huge, LogoRefusal::tooLarge},
        {"too many bytes", png + QByteArray(LogoLimits::maxFileBytes, '\0'), LogoRefusal::tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = importLogoData(c.bytes);
        // Stops here on the wrong alternative, because std::get would throw on it.
        ASSERT_TRUE(std::holds_alternative<LogoRefusal>(result));
        EXPECT_EQ(std::get<LogoRefusal>(result), c.refusal);
        EXPECT_FALSE(prepareLogoPng(c.bytes));
    }
    // The whole files are fine.
    EXPECT_TRUE(std::holds_alternative<QString>(importLogoData(png)));
    // Accepting the uncut files shows that the truncated cases fail because of the cut and not
    // because of their format.
    EXPECT_TRUE(std::holds_alternative<QString>(importLogoData(jpeg)));
}
