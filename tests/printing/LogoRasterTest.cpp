/*
 * Turns small generated pictures into one-bit bitmaps and checks their size, their dots and how
 * results are cached. Most checks go through the free rasterizing function or through a cache that
 * takes the picture's bytes and a width in dots. The cache accepts a replacement decoder, which
 * lets tests count decodes or avoid them. A null pointer stands for a picture that cannot be used,
 * and the cache keeps that answer like any other.
 */
#include "printing/LogoRaster.h"

#include "QStringPrinter.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// PNG is the default because it is lossless and keeps alpha, so the rasterizer sees exactly the
// colours a test painted.
QByteArray encode(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray flat(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return encode(image);
}

// Counts the set bits, each being a black dot. Bits that pad a row would be counted too if set;
// the widths passed here are multiples of 8, so rows have no padding.
int blackDots(const MonoBitmap& bitmap)
{
    int count = 0;
    for (const char byte : bitmap.bits())
        count += qPopulationCount(quint8(byte));
    return count;
}

} // namespace

TEST(LogoRasterTest, TheWidthIsAMultipleOfEightWithinBoundsAndTheHeightKeepsTheAspect)
{
    LogoRasterCache cache;
    const QByteArray wide = flat(600, 300, Qt::black);
    // 300 is rounded down to 37 × 8 = 296. The next two requests hit the bounds: 4 is raised to 8
    // and 5000 is cut to 2048.
    EXPECT_EQ(cache.get(wide, 300)->width(), 296);
    EXPECT_EQ(cache.get(wide, 4)->width(), 8);
    EXPECT_EQ(cache.get(wide, 5000)->width(), 2048);
    const MonoBitmapPtr logo = cache.get(wide, 384);
    EXPECT_EQ(logo->width(), 384);
    EXPECT_EQ(logo->height(), 192);
    // Keeping the aspect would give 384 × 10000 ÷ 10 = 384 000 rows, so the height is cut at 4096.
    EXPECT_EQ(cache.get(flat(10, 10000, Qt::white), 384)->height(), 4096);
    EXPECT_EQ(cache.get(flat(3, 2, Qt::white), 8)->height(), 5); // 8 × 2 ÷ 3 = 5.33
}

TEST(LogoRasterTest, TransparencyIsPaperAndGreyIsDitheredEvenly)
{
    // A transparent pixel here has black as its colour with zero alpha, so a rasterizer that
    // ignored alpha would print a solid square.
    const MonoBitmapPtr transparent = rasterizeLogo(flat(64, 64, Qt::transparent), 64);
    ASSERT_TRUE(transparent);
    EXPECT_EQ(blackDots(*transparent), 0);
    const MonoBitmapPtr black = rasterizeLogo(flat(64, 64, Qt::black), 64);
    EXPECT_EQ(blackDots(*black), 64 * 64);
    const MonoBitmapPtr grey = rasterizeLogo(flat(64, 64, QColor(128, 128, 128)), 64);
    const int dots = blackDots(*grey);
    // Of 4096 dots, between 1844 and 2251 may be black.
    EXPECT_GT(dots, 64 * 64 * 45 / 100);
    EXPECT_LT(dots, 64 * 64 * 55 / 100);
    // Spread evenly: every row and every column is about half black.
    for (int y = 0; y < 64; ++y) {
        // The total alone would also accept a picture with one half solid black; each row must
        // have 26 to 38 black dots.
        int row = 0;
        for (int x = 0; x < 64; ++x)
            row += grey->isBlack(x, y);
        EXPECT_NEAR(row, 32, 6) << "row " << y;
    }
    // A JPEG is read as well.
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(Qt::black);
    EXPECT_EQ(blackDots(*rasterizeLogo(encode(photo, "JPEG"), 40)), 40 * 20);
}

TEST(LogoRasterTest, BadOrHugeImagesGiveNothingAndTheFailureIsCached)
{
    int decodes = 0;
    // Wraps the real rasterizer to count its calls. Two requests for the same bytes and width must
    // decode once, which shows that a null result is stored as well.
    LogoRasterCache cache([&decodes](const QByteArray& data, int width) {
        ++decodes;
        return rasterizeLogo(data, width);
    });
    EXPECT_FALSE(cache.get("not an image", 64));
    EXPECT_FALSE(cache.get("not an image", 64));
    EXPECT_EQ(decodes, 1);
    // A picture whose header claims 20000 × 20000 dots is refused before it is decoded.
    QImage huge(20000, 1, QImage::Format_Mono);
    huge.fill(0);
    QByteArray bytes = encode(huge);
    EXPECT_FALSE(rasterizeLogo(bytes, 384));
    // 49 million pixels in a well-formed file: refused for its size. One bit per pixel keeps the
    // test's own memory near 6 MB.
    QImage big(7000, 7000, QImage::Format_Mono);
    big.fill(1);
    EXPECT_FALSE(rasterizeLogo(encode(big), 384));
}

TEST(LogoRasterTest, TheCacheIsEmptiedWhenItOutgrowsItsBound)
{
    // The decoder returns null at once, so this test is about the number of entries alone. Null
    // results take up entries too.
    LogoRasterCache cache([](const QByteArray&, int) { return MonoBitmapPtr(); });
    for (int i = 0; i < 33; ++i)
        (void)cache.get(QByteArray::number(i), 8);
    EXPECT_EQ(cache.size(), 33);
    (void)cache.get("one more", 8);
    // The new key finds 33 entries, the whole cache is dropped, and then the key is stored.
    // Nothing older survives, not even recent entries.
    EXPECT_EQ(cache.size(), 1);
}

TEST(LogoRasterTest, ThePreviewPaintsBlackDotsOnTransparentPaper)
{
    // 0x81 is 10000001 in binary, and the highest bit is the leftmost dot, so dots 0 and 7 are
    // black and the six between them are paper.
    const MonoBitmap bitmap(8, 1, QByteArray(1, char(0x81)));
    const QImage preview = QImage::fromData(bitmap.previewPng(), "PNG");
    ASSERT_EQ(preview.size(), QSize(8, 1));
    EXPECT_EQ(preview.pixelColor(0, 0), QColor(31, 35, 40, 255));
    EXPECT_EQ(preview.pixelColor(7, 0), QColor(31, 35, 40, 255));
    EXPECT_EQ(preview.pixelColor(3, 0).alpha(), 0);
}
