#pragma once

// A 1-bit raster image as thermal printers take it: rows from the top, the most significant bit
// of a byte the leftmost dot, a set bit a black dot (the data layout of ESC/POS GS v 0).
#include <QByteArray>
#include <QImage>

#include <memory>
#include <optional>

class MonoBitmap
{
public:
    // `width` a multiple of 8 (8..2048), `height` 1..4096, `bits` height × width ÷ 8 bytes.
    MonoBitmap(int width, int height, QByteArray bits);

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] int bytesPerRow() const { return m_width / 8; }
    [[nodiscard]] const QByteArray& bits() const { return m_bits; }
    [[nodiscard]] bool isBlack(int x, int y) const;

    // A transparent PNG with every black dot painted dark grey, for the on-screen preview; made on
    // first use and kept with the bitmap (the UI thread's only).
    [[nodiscard]] const QByteArray& previewPng() const;
    // The same picture before encoding, for painting it without decoding it again.
    [[nodiscard]] const QImage& previewImage() const;

private:
    int m_width;
    int m_height;
    QByteArray m_bits;
    mutable std::optional<QByteArray> m_previewPng;
    mutable std::optional<QImage> m_previewImage;
};

using MonoBitmapPtr = std::shared_ptr<const MonoBitmap>;
