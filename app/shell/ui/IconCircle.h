#pragma once

#include "shell/ui/AppIcon.h"

#include <QWidget>

// An icon in the primary colour on a circle of the primary container colour: the mark of empty
// states and of the approval sheet.
class IconCircle final : public QWidget
{
    Q_OBJECT

public:
    IconCircle(AppIcon icon, int iconSize, int inset, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcon m_icon;
    int m_iconSize;
    int m_inset;
};
