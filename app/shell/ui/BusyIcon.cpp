/*
 * Draws a snail in a single colour. The drawing is parsed once and shared between icons; each
 * paint renders it into a transparent image, recolours that image and copies it onto the widget.
 * Without a given colour the theme is asked at each paint.
 */
#include "shell/ui/BusyIcon.h"

#include "shell/ui/AppTheme.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

QSvgRenderer& snail()
{
    static QSvgRenderer renderer(QByteArrayLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" )"
        R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
        R"(<path d="M13 18a6 6 0 1 1 5.6-8.2"/><path d="M13 14a2.5 2.5 0 1 1 2.3-3.5"/>)"
        R"(<path d="M2 19h15.5a3.5 3.5 0 0 0 3.5-3.5V11"/><path d="M21 11l-1.5-5"/><path d="M21 11l2-4.5"/>)"
        R"(</svg>)"));
    return renderer;
}

} // namespace

BusyIcon::BusyIcon(std::optional<QColor> color, int size, QWidget* parent)
    : QWidget(parent)
    , m_color(std::move(color))
    , m_size(size)
{
    setObjectName(QStringLiteral("busyIcon"));
    setFixedSize(size, size);
}

void BusyIcon::paintEvent(QPaintEvent*)
{
    // Sized in device pixels, so 24 at ratio 2 gives 48 x 48, while the painting below stays in
    // logical units.
    QImage drawing(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    drawing.setDevicePixelRatio(devicePixelRatioF());
    drawing.fill(Qt::transparent);
    {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        snail().render(&painter, QRectF(0, 0, m_size, m_size));
        // SourceIn keeps the alpha already drawn and replaces the colour, so the fill tints only
        // the strokes and their soft edges.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(0, 0, m_size, m_size), m_color.value_or(AppTheme::of(this).onSurface()));
    }
    QPainter painter(this);
    painter.drawImage(0, 0, drawing);
}
