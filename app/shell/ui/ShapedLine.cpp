/*
 * Lays a line of text out once and draws that layout on later paints, with `ShapedLabel` as a
 * cache of one entry.
 */
#include "shell/ui/ShapedLine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

QStaticText shapedLine(const QString& text, const QFont& font)
{
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    line.setPerformanceHint(QStaticText::AggressiveCaching);
    // The painter must later have this same font, or the text is laid out again when drawn.
    line.prepare(QTransform(), font);
    return line;
}

// The returned reference shows the new line after a call with another text or font.
const QStaticText& ShapedLabel::of(const QString& text, const QFont& font)
{
    if (!m_made || text != m_text || font != m_font) {
        m_line = shapedLine(text, font);
        m_advance = QFontMetrics(font).horizontalAdvance(text);
        m_text = text;
        m_font = font;
        m_made = true;
    }
    return m_line;
}

int ShapedLabel::advanceOf(const QString& text, const QFont& font)
{
    (void)of(text, font);
    return m_advance;
}

void drawShapedLine(QPainter& painter, const QStaticText& line, const QRect& box)
{
    const QPointF at(box.left(), box.top() + (box.height() - QFontMetricsF(painter.font()).height()) / 2);
    // Only a line that is too wide pays for the clip and the saved painter state.
    if (line.size().width() <= box.width()) {
        painter.drawStaticText(at, line);
        return;
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawStaticText(at, line);
    painter.restore();
}
