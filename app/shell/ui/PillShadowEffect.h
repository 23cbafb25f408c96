#pragma once

// A soft shadow under a pill-shaped widget (a stadium the size of the widget): the shape drawn
// into a small alpha mask, blurred and tinted once per size and colour, and copied under the
// widget, which then paints itself straight onto the window. It looks like a drop shadow of the
// widget's own pixels without rendering the widget off-screen first on every paint.
#include <QColor>
#include <QGraphicsEffect>
#include <QPointF>

class PillShadowEffect final : public QGraphicsEffect
{
    Q_OBJECT

public:
    PillShadowEffect(int blurRadius, QPointF offset, const QColor& color, QObject* parent = nullptr);

    [[nodiscard]] QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    int m_blurRadius;
    QPointF m_offset;
    QColor m_color;
};

// The blurred, tinted shadow of a stadium of `size` (device-independent pixels), with `blurRadius`
// of margin on every side. Kept in the pixmap cache by size, blur, colour and pixel ratio.
[[nodiscard]] QPixmap pillShadow(QSize size, int blurRadius, const QColor& color, qreal devicePixelRatio);
