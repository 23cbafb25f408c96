#pragma once

#include <QColor>
#include <QWidget>

// A fixed-size rounded mark in one colour (a legend key, a tile's accent): painted in one call,
// where a label with a style sheet of its own costs a style of its own at every polish.
class ColourDot final : public QWidget
{
    Q_OBJECT

public:
    ColourDot(QSize size, qreal radius, const QColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_colour;
};
