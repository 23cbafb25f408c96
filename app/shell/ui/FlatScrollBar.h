#pragma once

#include <QScrollBar>

// A scroll bar drawn as a rounded handle on a clear track: one shape to paint. The platform
// style's bevelled bar with its arrow buttons and gradients was the dearest part of painting a
// long list or grid.
class FlatScrollBar final : public QScrollBar
{
    Q_OBJECT

public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};
