/*
 * Draws one print output as a sheet of paper in unscaled units and shrinks the whole painter when
 * the widget is narrower. contentHeight() adds up the same line heights that paintEvent() steps
 * through, and the size hint and height-for-width are based on that sum. A change to how a line is
 * drawn therefore has to be made in both places, or the sheet ends too early or too late.
 */
#include "printing/ui/PreviewPaper.h"

#include "printing/MonoBitmap.h"
#include "printing/PrintoutLayout.h"
#include "shell/AppLocalizations.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QtMath>

namespace {

constexpr qreal lineHeight = 16;
constexpr qreal marginX = 16;
constexpr qreal marginY = 24;
constexpr qreal cutSpace = 12;

QFont paperFont(bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

bool isTall(ReceiptTextSize size) { return size == ReceiptTextSize::tall || size == ReceiptTextSize::large; }
bool isWide(ReceiptTextSize size) { return size == ReceiptTextSize::wide || size == ReceiptTextSize::large; }

// Print width in dots, by which image sizes are scaled to the sheet. The limit of 32 characters is
// the one the outputs panel uses for its 58 mm label.
int dotWidthOf(int charsPerLine) { return charsPerLine <= 32 ? 384 : 576; }

} // namespace

PreviewPaper::PreviewPaper(PreviewOutput output, QWidget* parent)
    : QWidget(parent)
    , m_output(std::move(output))
{
    setObjectName(QStringLiteral("receipt-paper"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PreviewPaper::setOutput(PreviewOutput output)
{
    m_output = std::move(output);
    // The new output may have another width or number of lines, so the layout has to ask for the
    // size again before the repaint fits.
    updateGeometry();
    update();
}

qreal PreviewPaper::contentHeight() const
{
    const qreal inner = paperWidth(m_output.charsPerLine) - 2 * marginX;
    qreal height = 2 * marginY;
    for (const PrintLine& line : m_output.lines) {
        // Feeds are tested first, then images, and what remains is text; paintEvent() uses the
        // same order. An image 192 dots high on 32-character paper takes 192 * 230.4 / 384 = 115.2
        // px.
        if (line.isFeed())
            height += line.feedLines * lineHeight;
        else if (line.isImage())
            height += line.image->height() * inner / dotWidthOf(m_output.charsPerLine);
        else
            height += isTall(line.size) ? 2 * lineHeight : lineHeight;
    }
    // Room for the gap and the single line of the paper cut caption.
    return height + cutSpace + lineHeight;
}

QSize PreviewPaper::sizeHint() const
{
    return QSize(qCeil(paperWidth(m_output.charsPerLine)), qCeil(contentHeight()));
}

int PreviewPaper::heightForWidth(int width) const
{
    const qreal full = paperWidth(m_output.charsPerLine);
    // Never enlarges: a 262.4 px sheet in 200 px is scaled by about 0.76, and in 400 px it stays
    // at 1.
    const qreal scale = width < full ? width / full : 1.0;
    return qCeil(contentHeight() * scale);
}

void PreviewPaper::paintEvent(QPaintEvent*)
{
    const qreal full = paperWidth(m_output.charsPerLine);
    const qreal scale = width() < full ? width() / full : 1.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the scaled sheet; the shift comes before the scaling, so it is in widget pixels.
    painter.translate((width() - full * scale) / 2, 0);
    painter.scale(scale, scale);
    const QRectF sheet(0, 0, full, contentHeight());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 24));
    painter.drawRoundedRect(sheet.translated(0, 2), 4, 4);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(sheet, 4, 4);
    // Set after the shadow, which reaches 2 px below the sheet and would otherwise be cut off.
    // From here on, text or images that are too wide end at the paper's edge.
    painter.setClipRect(sheet);

    const qreal inner = full - 2 * marginX;
    qreal y = marginY;
    painter.setPen(QColor(17, 17, 17));
    for (const PrintLine& line : m_output.lines) {
        if (line.isFeed()) {
            y += line.feedLines * lineHeight;
            continue;
        }
        if (line.isImage()) {
            const qreal ratio = inner / dotWidthOf(m_output.charsPerLine);
            const QSizeF size(line.image->width() * ratio, line.image->height() * ratio);
            qreal x = marginX;
            if (line.align == ReceiptAlign::center)
                x += (inner - size.width()) / 2;
            else if (line.align == ReceiptAlign::right)
                x += inner - size.width();
            painter.drawImage(QRectF(QPointF(x, y), size), line.image->previewImage());
            y += size.height();
            continue;
        }
        const qreal height = isTall(line.size) ? 2 * lineHeight : lineHeight;
        painter.save();
        painter.setFont(paperFont(line.bold));
        painter.translate(marginX, y);
        // The font stays the same and the painter is stretched, so a 16 px line rectangle covers
        // 32 px when tall, matching the height added to y. The save and restore around it keep the
        // stretch from reaching the next line.
        painter.scale(isWide(line.size) ? 2 : 1, isTall(line.size) ? 2 : 1);
        painter.drawText(QRectF(0, 0, inner, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
        painter.restore();
        y += height;
    }
    y += cutSpace;
    painter.setPen(QColor(150, 150, 150));
    painter.setFont(paperFont(false));
    painter.drawText(QRectF(0, y, full, lineHeight), Qt::AlignCenter,
                     AppLocalizations::of(this).pick(QStringLiteral("— kağıt kesilir —"),
                                                     QStringLiteral("— paper cut —")));
}
