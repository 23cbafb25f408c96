#pragma once

#include <QAbstractButton>

// A button that is only an icon: the icon centred, the raised surface on a 12 px rounded square
// while hovered or pressed, a ring in the primary colour while the keyboard has brought the focus
// to it, the icon greyed while disabled. Reached with Tab. Its side is the icon's plus 15 px, as
// the style sheet's tool buttons. It paints itself: a tool button is measured and drawn through
// the style sheet, which on a list page's header, pagination and rows cost more than what they
// frame.
class IconButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit IconButton(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The hover and focus background only, for a button that draws its own face over it.
    void paintBackground(QPainter& painter) const;

private:
    bool m_keyboardFocus = false;
};
