#pragma once

#include "shell/ui/AppIcon.h"

#include <QWidget>

// A large muted icon (40 px) above a centred text, inset 24.
class IconMessage final : public QWidget
{
    Q_OBJECT

public:
    IconMessage(AppIcon icon, const QString& text, QWidget* parent = nullptr);
};
