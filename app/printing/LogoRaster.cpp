/*
 * Turns image bytes into a packed one-bit bitmap, draws such a bitmap back as a preview, and
 * caches finished bitmaps. A request through the cache first has its width fitted to whole bytes,
 * which the bitmap's row layout depends on, and reaches the rasterizer only on a miss. The
 * rasterizer splits the picture into float planes, scales them, blends them to grey and dithers
 * the grey into bits. Previews are built on first request and kept inside the bitmap.
 */
#include "printing/LogoRaster.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cmath>
#include <vector>

namespace {

constexpr int maxSourceSide = 16384;
constexpr qint64 maxSourceDots = 40'000'000;

// Box averaging along one axis: every target sample is the mean of the source samples it covers,
// partly covered ones by their covered fraction.
void averageAxis(const float* source,
                 int sourceCount,
                 qsizetype sourceStride,
                 float* target,
                 int targetCount,
                 qsizetype targetStride)
{
    // Source samples per target sample. Going from 3 to 2 it is 1.5, so target 0 takes all of
    // sample 0 and half of sample 1, and the sum is divided by 1.5.
    const double scale = double(sourceCount) / targetCount;
    for (int t = 0; t < targetCount; ++t) {
        const double begin = t * scale;
        const double end = (t + 1) * scale;
        double sum = 0;
        // The bound on sourceCount matters when rounding puts `end` slightly past the last sample.
        for (int s = int(begin); s < sourceCount && s < end; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(begin, double(s));
            if (covered > 0)
                sum += covered * source[s * sourceStride];
        }
        target[t * targetStride] = float(sum / scale);
    }
}

// One channel plane resized to width × height.
std::vector<float> resizePlane(const std::vector<float>& plane, int sw, int sh, int width, int height)
{
    // Rows are scaled first, giving width × sh samples, and columns second. The stride of `width`
    // in the second pass steps down one column at a time.
    std::vector<float> rows(size_t(width) * sh);
    for (int y = 0; y < sh; ++y)
        averageAxis(&plane[size_t(y) * sw], sw, 1, &rows[size_t(y) * width], width, 1);
    std::vector<float> result(size_t(width) * height);
    for (int x = 0; x < width; ++x)
        averageAxis(&rows[x], sh, width, &result[x], height, width);
    return result;
}

} // namespace

MonoBitmap::MonoBitmap(int width, int height, QByteArray bits)
    : m_width(width)
    , m_height(height)
    , m_bits(std::move(bits))
{
    // Rows are whole bytes without padding, which the index arithmetic in isBlack relies on.
    Q_ASSERT(width % 8 == 0 && m_bits.size() == qsizetype(height) * (width / 8));
}

bool MonoBitmap::isBlack(int x, int y) const
{
    // The leftmost dot is the highest bit: x = 10 is in byte 1 under mask 0x20.
    const auto byte = static_cast<unsigned char>(m_bits[qsizetype(y) * bytesPerRow() + x / 8]);
    return byte & (0x80 >> (x % 8));
}

// Only black dots are painted and the rest stays transparent. The reference points into this
// bitmap and is valid only as long as the bitmap lives.
const QImage& MonoBitmap::previewImage() const
{
    if (!m_previewImage) {
        QImage image(m_width, m_height, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
        const QRgb dot = qRgba(31, 35, 40, 255);
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (isBlack(x, y))
                    image.setPixel(x, y, dot);
            }
        }
        m_previewImage = image;
    }
    return *m_previewImage;
}

const QByteArray& MonoBitmap::previewPng() const
{
    if (!m_previewPng) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Builds the preview image first if nobody has asked for it yet.
        previewImage().save(&buffer, "PNG");
        m_previewPng = png;
    }
    return *m_previewPng;
}

MonoBitmapPtr rasterizeLogo(const QByteArray& data, int width)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize declared = reader.size();
    // Refuses by the declared size before memory for the pixels is needed; the same limits are
    // applied again after reading, for formats that declare none.
    if (declared.isValid() && (declared.width() > maxSourceSide || declared.height() > maxSourceSide ||
                               qint64(declared.width()) * declared.height() > maxSourceDots))
        return nullptr;
    QImage source = reader.read();
    if (source.isNull() || source.width() <= 0 || source.height() <= 0 || source.width() > maxSourceSide ||
        source.height() > maxSourceSide || qint64(source.width()) * source.height() > maxSourceDots)
        return nullptr;
    // This format is not premultiplied, so the colour values read below are independent of alpha.
    source = source.convertToFormat(QImage::Format_ARGB32);

    const int sw = source.width();
    const int sh = source.height();
    // Nearest integer, exact halves up.
    const int height = int(qBound(1.0, std::floor(double(width) * sh / sw + 0.5), 4096.0));

    std::vector<float> red(size_t(sw) * sh), green(red.size()), blue(red.size()), alpha(red.size());
    for (int y = 0; y < sh; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < sw; ++x) {
            const size_t i = size_t(y) * sw + x;
            red[i] = float(qRed(line[x]));
            green[i] = float(qGreen(line[x]));
            blue[i] = float(qBlue(line[x]));
            alpha[i] = float(qAlpha(line[x])) / 255.0f;
        }
    }
    red = resizePlane(red, sw, sh, width, height);
    green = resizePlane(green, sw, sh, width, height);
    blue = resizePlane(blue, sw, sh, width, height);
    alpha = resizePlane(alpha, sw, sh, width, height);

    std::vector<float> grey(size_t(width) * height);
    for (size_t i = 0; i < grey.size(); ++i) {
        const float luma = 0.299f * red[i] + 0.587f * green[i] + 0.114f * blue[i];
        // A fully transparent dot becomes 255, paper white, whatever its colour.
        grey[i] = luma * alpha[i] + (1.0f - alpha[i]) * 255.0f;
    }

    const int bytesPerRow = width / 8;
    // All bits start as white, so the loop only has to set the black ones.
    QByteArray bits(qsizetype(bytesPerRow) * height, '\0');
    for (int y = 0; y < height; ++y) {
        // Each dot's rounding error goes only to dots not yet visited, so the scan must run left
        // to right and top to bottom. A value of 100 turns black with error 100: 43.75 goes right,
        // 18.75 below left, 31.25 below and 6.25 below right.
        for (int x = 0; x < width; ++x) {
            const float v = grey[size_t(y) * width + x];
            const bool black = v < 128.0f; // NaN compares false: white
            if (black)
                bits[qsizetype(y) * bytesPerRow + x / 8] =
                    char(bits[qsizetype(y) * bytesPerRow + x / 8] | (0x80 >> (x % 8)));
            const float e = v - (black ? 0.0f : 255.0f);
            // Skipping here keeps a NaN from spreading to the neighbours.
            if (std::isnan(e))
                continue;
            // Shares that would fall outside the picture are dropped.
            if (x + 1 < width)
                grey[size_t(y) * width + x + 1] += e * 7.0f / 16.0f;
            if (y + 1 < height) {
                if (x > 0)
                    grey[size_t(y + 1) * width + x - 1] += e * 3.0f / 16.0f;
                grey[size_t(y + 1) * width + x] += e * 5.0f / 16.0f;
                if (x + 1 < width)
                    grey[size_t(y + 1) * width + x + 1] += e * 1.0f / 16.0f;
            }
        }
    }
    return std::make_shared<const MonoBitmap>(width, height, std::move(bits));
}

LogoRasterCache::LogoRasterCache(Rasterizer rasterize)
    : m_rasterize(std::move(rasterize))
{
}

MonoBitmapPtr LogoRasterCache::get(const QByteArray& data, int width)
{
    // 203 becomes 200, 5 becomes 8 and 3000 becomes 2048. The key uses this fitted width, so
    // requests for 200 and 203 share an entry.
    const int w = qBound(8, (width / 8) * 8, 2048);
    const size_t hash = qHashBits(data.constData(), size_t(data.size()), 0);
    const QString key = QStringLiteral("%1:%2:%3").arg(data.size()).arg(quint64(hash)).arg(w);
    // The iterator is tested rather than the pointer, because a stored null is a valid hit: a
    // remembered failure.
    if (const auto it = m_entries.constFind(key); it != m_entries.constEnd())
        return *it;
    MonoBitmapPtr bitmap = m_rasterize(data, w);
    // With 33 entries held, the next miss empties the map and leaves only the new one. Bitmaps
    // already handed out survive, as their holders share ownership.
    if (m_entries.size() > maxEntriesBeforeClear)
        m_entries.clear();
    m_entries.insert(key, bitmap);
    return bitmap;
}

LogoRasterCache& LogoRasterCache::shared()
{
    // Created on the first call and kept until the program ends.
    static LogoRasterCache cache;
    return cache;
}
