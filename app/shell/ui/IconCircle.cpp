/*
 * Paints a tinted icon centred on a filled circle, reading the theme on each paint.
 */
#include "shell/ui/IconCircle.h"

#include "shell/ui/AppTheme.h"

#include <QPainter>

IconCircle::IconCircle(AppIcon icon, int iconSize, int inset, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_iconSize(iconSize)
    , m_inset(inset)
{
    // An icon of 24 with an inset of 12 gives a side of 48; drawing at the inset then centres it.
    setFixedSize(iconSize + 2 * inset, iconSize + 2 * inset);
}

void IconCircle::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.primaryContainer());
    painter.drawEllipse(rect());
    painter.drawPixmap(m_inset, m_inset,
                       iconPixmap(m_icon, theme.primary(), m_iconSize, devicePixelRatioF()));
}
