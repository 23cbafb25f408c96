#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QPainter;

// Draws the tile described below with its top left corner at `origin`: the list rows paint it
// themselves, without a widget of its own.
void paintIconTile(QPainter& painter, QPoint origin, int size, const QPixmap& icon, const QColor& colour);

// A small rounded square filled with a colour at 15 % opacity, holding an icon drawn in that
// colour: the mark of a category, a product (its category's) or a modifier group (its type).
class IconTile final : public QWidget
{
    Q_OBJECT

public:
    // `icon` is already tinted; the tile centres it.
    IconTile(QPixmap icon, const QColor& colour, int size = 40, QWidget* parent = nullptr);

    void setIcon(QPixmap icon, const QColor& colour);

    [[nodiscard]] QColor colour() const { return m_colour; }
    [[nodiscard]] QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_icon;
    QColor m_colour;
    int m_size;
};
