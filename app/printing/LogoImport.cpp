/*
 * Checks the bytes of a picture file and turns them into a grey PNG of limited width, returned as
 * raw bytes or as Base64 text. Both entry points first decode, which sorts the input into usable,
 * no picture or too large, and then flatten, grey and encode the result. The Base64 path may
 * encode twice, the second time narrower and again from the full decoded picture.
 */
#include "printing/LogoImport.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace {

// Both rules must hold: 8000 × 6000 passes the side limit but is refused for its 48 million
// pixels.
bool withinBounds(const QSize& size)
{
    return size.width() <= LogoLimits::maxSide && size.height() <= LogoLimits::maxSide &&
           qint64(size.width()) * size.height() <= LogoLimits::maxPixels;
}

// Decoders fill what a cut-short file lacks with grey and report success; the formats' own end
// markers tell a whole file (a PNG's IEND chunk, a JPEG's end-of-image marker).
bool isComplete(const QByteArray& format, const QByteArray& bytes)
{
    if (format == "png")
        return bytes.lastIndexOf(QByteArrayLiteral("IEND")) >= 0 && bytes.size() >= 12;
    if (format == "jpeg" || format == "jpg") {
        // Zero padding after the end marker is skipped; the last two bytes before it must be FF
        // D9.
        qsizetype end = bytes.size();
        while (end > 0 && bytes[end - 1] == '\0')
            --end;
        return end >= 2 && uchar(bytes[end - 2]) == 0xFF && uchar(bytes[end - 1]) == 0xD9;
    }
    // Other formats have no marker check here, so the decoder's result decides.
    return true;
}

enum class Decoded
{
    ok,
    notAnImage,
    tooLarge
};

// The checks run from cheap to costly, so an oversized file or declared size is refused before
// pixels are decoded. `image` is meaningful only when ok is returned.
Decoded decode(const QByteArray& fileBytes, QImage& image)
{
    if (fileBytes.size() > LogoLimits::maxFileBytes)
        return Decoded::tooLarge;
    QBuffer buffer;
    buffer.setData(fileBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return Decoded::notAnImage;
    const QSize declared = reader.size();
    if (declared.isValid() && !withinBounds(declared))
        return Decoded::tooLarge;
    if (!isComplete(format, fileBytes))
        return Decoded::notAnImage;
    image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return Decoded::notAnImage;
    // Repeated on the real picture, since some formats cannot declare a size beforehand.
    if (!withinBounds(image.size()))
        return Decoded::tooLarge;
    return Decoded::ok;
}

// The picture is taken by value, so scaling it here leaves the caller's full-size copy intact for
// a second attempt.
std::optional<QByteArray> greyPng(QImage image, int maxWidth)
{
    if (image.width() > maxWidth) {
        // A 3000 × 1 picture at width 576 would round to height 0; the lower bound keeps one row.
        const int height = std::max(1, int(std::lround(double(image.height()) * maxWidth / image.width())));
        image = image.scaled(maxWidth, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    {
        // The enclosing block ends the painter before the pixels of `flat` are read.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    QImage grey(flat.size(), QImage::Format_RGB888);
    for (int y = 0; y < flat.height(); ++y) {
        const uchar* in = flat.constScanLine(y);
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < flat.width(); ++x) {
            // The weights add up to 1, so the result stays within 0..255; pure red gives 76.
            const uchar value =
                uchar(std::lround(0.299 * in[3 * x] + 0.587 * in[3 * x + 1] + 0.114 * in[3 * x + 2]));
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = value;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The PNG writer takes its zlib level from the quality: 0 is the highest compression (9).
    writer.setQuality(0);
    if (!writer.write(grey))
        return std::nullopt;
    return png;
}

} // namespace

std::optional<QByteArray> prepareLogoPng(const QByteArray& fileBytes, int maxWidth)
{
    QImage image;
    if (decode(fileBytes, image) != Decoded::ok)
        return std::nullopt;
    return greyPng(std::move(image), maxWidth);
}

std::variant<QString, LogoRefusal> importLogoData(const QByteArray& fileBytes)
{
    QImage image;
    switch (decode(fileBytes, image)) {
    case Decoded::notAnImage:
        return LogoRefusal::notAnImage;
    case Decoded::tooLarge:
        return LogoRefusal::tooLarge;
    case Decoded::ok:
        break;
    }
    std::optional<QByteArray> png = greyPng(image, LogoLimits::fullWidth);
    // The limit is on the PNG's bytes; at exactly 409600 the Base64 text has 546136 characters.
    if (png && png->size() > LogoLimits::maxPngBytes)
        png = greyPng(image, LogoLimits::reducedWidth);
    // A failed PNG encoding is reported as notAnImage too.
    if (!png)
        return LogoRefusal::notAnImage;
    if (png->size() > LogoLimits::maxPngBytes)
        return LogoRefusal::tooLarge;
    return QString::fromLatin1(png->toBase64());
}
