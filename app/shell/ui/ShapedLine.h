#pragma once

// One line of plain text shaped once and kept (`QStaticText`), for views that measure and draw the
// same label again and again: its size comes from the same layout it is drawn with.
#include <QFont>
#include <QStaticText>

class QPainter;
class QRect;

[[nodiscard]] QStaticText shapedLine(const QString& text, const QFont& font);

// A widget's label kept shaped: shaped again only when its text or font changes. Its advance is
// the font metrics' (what a layout measured before), taken once with the shaping.
class ShapedLabel
{
public:
    [[nodiscard]] const QStaticText& of(const QString& text, const QFont& font);
    [[nodiscard]] int advanceOf(const QString& text, const QFont& font);

private:
    QStaticText m_line;
    int m_advance = 0;
    QString m_text;
    QFont m_font;
    bool m_made = false;
};

// Draws the line at the left of `box`, centred in its height by the painter's font (the one the
// line was shaped with) and cut at its edges, where `drawText(box, Qt::AlignLeft |
// Qt::AlignVCenter, text)` would draw it.
void drawShapedLine(QPainter& painter, const QStaticText& line, const QRect& box);
