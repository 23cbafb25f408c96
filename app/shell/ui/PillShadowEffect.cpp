/*
 * Paints a blurred stadium shape and then the widget over it. draw asks pillShadow for a pixmap of
 * the source's size, which comes from the pixmap cache or is built in steps: shape into an alpha
 * mask, blur in place, tint. The pixmap is wider than the shape by the blur radius on each side,
 * and boundingRectFor and draw count on that same margin.
 */
#include "shell/ui/PillShadowEffect.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One pass of a running-sum box blur over a line of alpha values (`count` values `stride` apart),
// `reach` values either side; values beyond the ends count as clear.
void boxBlurAlphaLine(uchar* line, int count, qsizetype stride, int reach, std::vector<int>& scratch)
{
    // The sum still needs old values after their places in the line are overwritten, hence the
    // copy.
    scratch.assign(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        scratch[std::size_t(i)] = line[i * stride];
    const int window = 2 * reach + 1;
    int sum = 0;
    for (int i = 0; i <= std::min(reach, count - 1); ++i)
        sum += scratch[std::size_t(i)];
    for (int i = 0; i < count; ++i) {
        line[i * stride] = uchar((sum + window / 2) / window);
        const int enter = i + reach + 1;
        const int leave = i - reach;
        if (enter < count)
            sum += scratch[std::size_t(enter)];
        if (leave >= 0)
            sum -= scratch[std::size_t(leave)];
    }
}

// Three box passes each way come close to a Gaussian blur that fades out within `radius` (three
// times its deviation), so the blur stays inside the mask's margin.
void blurAlphaMask(QImage& mask, qreal radius)
{
    const qreal sigma = radius / 4;
    // Three boxes of width w have a joint variance of (w² - 1) / 4, so w is the root of 4σ² + 1
    // and the reach is (w - 1) / 2. Radius 16 gives sigma 4, w about 8.06 and reach 4; three
    // passes then spread 12 pixels, inside the margin of 16.
    const int reach = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2 - 0.5)));
    std::vector<int> scratch;
    uchar* bits = mask.bits();
    // Scan lines are padded to whole 32-bit words, so a step down a column is this, not the width.
    const qsizetype line = mask.bytesPerLine();
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < mask.height(); ++y)
            boxBlurAlphaLine(bits + y * line, mask.width(), 1, reach, scratch);
        for (int x = 0; x < mask.width(); ++x)
            boxBlurAlphaLine(bits + x, mask.height(), line, reach, scratch);
    }
}

} // namespace

QPixmap pillShadow(QSize size, int blurRadius, const QColor& color, qreal ratio)
{
    const QString key = QStringLiteral("pill-shadow:") + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height()) + QLatin1Char(':') + QString::number(blurRadius) +
                        QLatin1Char(':') + QString::number(color.rgba()) + QLatin1Char(':') +
                        QString::number(ratio);
    QPixmap shadow;
    if (QPixmapCache::find(key, &shadow))
        return shadow;
    const QSize padded = size + QSize(2 * blurRadius, 2 * blurRadius);
    QImage mask(padded * ratio, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const QRectF shape(blurRadius, blurRadius, size.width(), size.height());
        const qreal round = std::min(shape.width(), shape.height()) / 2;
        painter.drawRoundedRect(shape, round, round);
    }
    // The mask is in device pixels, so the radius is scaled too.
    blurAlphaMask(mask, blurRadius * ratio);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
        QPainter painter(&tinted);
        // Keeps the fill colour only as far as the mask is opaque there.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    shadow = QPixmap::fromImage(std::move(tinted));
    shadow.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, shadow);
    return shadow;
}

PillShadowEffect::PillShadowEffect(int blurRadius, QPointF offset, const QColor& color, QObject* parent)
    : QGraphicsEffect(parent)
    , m_blurRadius(blurRadius)
    , m_offset(offset)
    , m_color(color)
{
}

// Qt repaints and clips by this rectangle, so it must hold both the widget and the moved, blurred
// shadow.
QRectF PillShadowEffect::boundingRectFor(const QRectF& rect) const
{
    return rect.united(
        rect.translated(m_offset).adjusted(-m_blurRadius, -m_blurRadius, m_blurRadius, m_blurRadius));
}

void PillShadowEffect::draw(QPainter* painter)
{
    // In the source's own coordinates: the shadow sits under the shape, moved by the offset.
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    const QPixmap shadow =
        pillShadow(bounds.size().toSize(), m_blurRadius, m_color, painter->device()->devicePixelRatioF());
    // The stadium starts one blur radius inside the pixmap, hence the step back.
    painter->drawPixmap(bounds.topLeft() + m_offset - QPointF(m_blurRadius, m_blurRadius), shadow);
    drawSource(painter);
}
