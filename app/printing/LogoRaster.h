#pragma once

// Turns an image file (a template's logo) into the 1-bit raster of the exact dot width it takes
// on the paper: decode, box-average scale, grey by luma over white paper, Floyd–Steinberg
// dithering. Results are cached per (image, width), because the same logo is laid out for every
// receipt.
#include "printing/MonoBitmap.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

// None for bytes that are no image, an image with a zero side, or one too large to decode safely
// (over 16384 dots a side or 40 million dots). `width` is already a multiple of 8.
[[nodiscard]] MonoBitmapPtr rasterizeLogo(const QByteArray& data, int width);

// A bounded map from (byte length, hash of the bytes, width) to a bitmap or none: a failed decode
// is kept as well, so bad bytes are not decoded again. Emptied when it holds more than 32 entries
// and a new one is added.
class LogoRasterCache
{
public:
    using Rasterizer = std::function<MonoBitmapPtr(const QByteArray&, int)>;
    static constexpr int maxEntriesBeforeClear = 32;

    explicit LogoRasterCache(Rasterizer rasterize = &rasterizeLogo);

    // The largest multiple of 8 not above `width`, brought into 8..2048, is the width used.
    [[nodiscard]] MonoBitmapPtr get(const QByteArray& data, int width);
    [[nodiscard]] int size() const { return int(m_entries.size()); }

    // The process's cache, used by layout (the UI thread's only).
    [[nodiscard]] static LogoRasterCache& shared();

private:
    Rasterizer m_rasterize;
    QHash<QString, MonoBitmapPtr> m_entries;
};

[[nodiscard]] inline MonoBitmapPtr cachedLogoRaster(const QByteArray& data, int width)
{
    return LogoRasterCache::shared().get(data, width);
}
