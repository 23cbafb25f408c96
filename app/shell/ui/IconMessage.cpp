/*
 * Builds a centred icon and wrapping text from two labels in a column; it is fixed once
 * constructed, with the colour taken from the parent.
 */
#include "shell/ui/IconMessage.h"

#include "shell/ui/AppColors.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QVBoxLayout>

IconMessage::IconMessage(AppIcon icon, const QString& text, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // This stretch and the equal one at the end keep the pair vertically centred.
    layout->addStretch();
    auto* picture = new QLabel(this);
    picture->setPixmap(iconPixmap(icon, AppColors::of(parent).muted, 40, devicePixelRatioF()));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* label = makeLabel(text, TextStyle::bodyMedium, this);
    label->setObjectName(QStringLiteral("iconMessageText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch();
}
