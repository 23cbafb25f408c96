/*
 * Builds a push button owned by its parent, with an object name for lookup and a dynamic property
 * for style sheet selectors to match.
 */
#include "shell/ui/ActionButton.h"

#include <QPushButton>

QPushButton* makeActionButton(const QString& text,
                              const QString& key,
                              const QString& variant,
                              QWidget* parent,
                              const QIcon& icon)
{
    auto* button = new QPushButton(icon, text, parent);
    button->setObjectName(key);
    button->setProperty("variant", variant);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
