#pragma once

// One wide child shown through a strip that scrolls it sideways (a line of tabs): the child is
// moved under the strip's edge, and a flat scroll bar is made below it only once the child is
// wider than the strip. Lighter than a scroll area, which makes a viewport, two platform bars and
// their containers for a row that rarely overflows. The wheel, either way, scrolls it.
#include <QWidget>

class FlatScrollBar;

class SideScroller final : public QWidget
{
    Q_OBJECT

public:
    explicit SideScroller(QWidget* parent = nullptr);

    // The child shown (owned); it keeps its own height when its height is fixed, else fills.
    void setWidget(QWidget* content);
    [[nodiscard]] QWidget* widget() const { return m_content; }
    [[nodiscard]] bool overflows() const;
    // The height the bar takes below the child when it overflows.
    [[nodiscard]] int barHeight() const;
    // The scroll bar, made on the first overflow (null until then).
    [[nodiscard]] FlatScrollBar* bar() const { return m_bar; }
    // Lays the child out again at its size hint (done by itself when the child asks).
    void fitContent();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_content = nullptr;
    FlatScrollBar* m_bar = nullptr;
};
