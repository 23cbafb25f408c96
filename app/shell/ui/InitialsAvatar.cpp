/*
 * Paints initials inside a tinted circle. The name and colour text are converted when set, not on
 * each paint; both setters then request a repaint.
 */
#include "shell/ui/InitialsAvatar.h"

#include "shell/Initials.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/HexColor.h"

#include <QPainter>

InitialsAvatar::InitialsAvatar(const QString& name,
                               const std::optional<QString>& colorText,
                               int size,
                               QWidget* parent)
    : QWidget(parent)
    , m_initials(initialsOf(name))
    , m_color(parseHexColor(colorText))
    , m_size(size)
{
    setFixedSize(size, size);
}

void InitialsAvatar::setName(const QString& name)
{
    m_initials = initialsOf(name);
    update();
}

void InitialsAvatar::setColorText(const std::optional<QString>& colorText)
{
    m_color = parseHexColor(colorText);
    update();
}

void InitialsAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1, half the border's width, so the border stays inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setBrush(withOpacity(m_color, 0.14));
    painter.setPen(QPen(withOpacity(m_color, 0.35), 2));
    painter.drawEllipse(circle);
    QFont font(QString::fromLatin1(AppTheme::fontFamily));
    // Truncated to whole pixels: size 40 gives 13.6, so 13. At least 1, since Qt rejects a pixel
    // size of 0.
    font.setPixelSize(std::max(1, int(0.34 * m_size)));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignCenter, m_initials);
}
