#pragma once

// A row of buttons drawn by one widget instead of a widget each (tabs, filter chips), for rows
// that are built often: the buttons sit left to right at their own sizes, `spacing` apart, on one
// line or wrapped into as many lines as the width needs (the height then follows the width, like
// a `FlowLayout`). A press and release on the same button clicks it; with the keyboard Tab and
// Backtab walk through the buttons as through a row of button widgets, Enter and Space click the
// focused one. Each button is a keyed region under its key and, to assistive tools, a button with
// its name.
#include "shell/ui/PaintedButtons.h"

#include <QList>
#include <QMargins>
#include <QStringList>
#include <QWidget>

class PaintedButtonRow : public QWidget, public PaintedButtons
{
    Q_OBJECT

public:
    enum class Lines
    {
        one,
        wrapped,
    };

    PaintedButtonRow(Lines lines, QMargins margins, int spacing, QWidget* parent = nullptr);

    [[nodiscard]] qsizetype buttonCount() const override { return m_keys.size(); }
    [[nodiscard]] QString buttonKey(qsizetype index) const override { return m_keys.at(index); }
    [[nodiscard]] QRect buttonRect(qsizetype index) const override;
    [[nodiscard]] qsizetype focusedButton() const override { return m_focus; }
    void pressButton(qsizetype index) override;

    [[nodiscard]] bool hasHeightForWidth() const override { return m_lines == Lines::wrapped; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void clicked(qsizetype index);

protected:
    // The buttons anew, by key and size; the derived row keeps what it draws in each.
    void setButtons(QStringList keys, QList<QSize> sizes);
    virtual void paintButton(QPainter& painter, qsizetype index, const QRect& frame, bool down) = 0;
    // Drawn under the buttons where a paint reaches (a selected chip's shadow).
    virtual void paintUnder(QPainter&, const QRegion&) {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Where each button goes at this width, and the height that takes.
    [[nodiscard]] QList<QRect> arrange(int width, int* height) const;

    Lines m_lines;
    QMargins m_margins;
    int m_spacing;
    QStringList m_keys;
    QList<QSize> m_sizes;
    QList<QRect> m_frames; // at the current width
    qsizetype m_pressed = -1;
    qsizetype m_focus = -1;
};
