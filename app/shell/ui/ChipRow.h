#pragma once

#include <QWidget>

// The widget a row of chips sits on: it paints the shadow of its selected chips (those made with
// `ChipButton::Shadow::byParent`) under them, so that no graphics effect renders and blurs a chip
// on every repaint near it.
class ChipRow final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
