/*
 * Paints the shadows that reach the region being repainted; a widget paints before its children,
 * so they end up beneath the chips.
 */
#include "shell/ui/ChipRow.h"

#include "shell/ui/ChipButton.h"

#include <QPaintEvent>
#include <QPainter>

void ChipRow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (QObject* child : children()) {
        auto* chip = qobject_cast<ChipButton*>(child);
        if (chip && chip->isVisible() && event->region().intersects(ChipButton::shadowArea(chip->geometry())))
            chip->paintShadow(painter);
    }
}
