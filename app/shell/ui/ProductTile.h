#pragma once

#include "core/money/Money.h"
#include "shell/ui/AppIcon.h"

#include <QColor>
#include <QFrame>

#include <functional>
#include <optional>

class QTimer;

// A product card: a picture area (the colour at 12 %, or subtleSurface, with the icon at 40 px and
// an optional badge pill at the top left), the name in at most two lines, and the price in the
// primary colour. A press runs the press action; holding it for half a second runs the long-press
// action instead.
class ProductTile final : public QFrame
{
    Q_OBJECT

public:
    struct Options
    {
        QString name;
        Money price;
        AppIcon icon = AppIcon::fastfood;
        std::optional<QString> badge;
        std::optional<QColor> color;
        std::function<void()> onPress;
        std::function<void()> onLongPress;
        // A drawing of the icon folder by its file name (a category's icon), in place of `icon`.
        QString iconFile = {};
    };

    explicit ProductTile(Options options, QWidget* parent = nullptr);

    [[nodiscard]] const QString& name() const { return m_options.name; }
    [[nodiscard]] QString priceText() const;
    [[nodiscard]] QSize sizeHint() const override { return QSize(180, 220); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Options m_options;
    QTimer* m_longPress;
    bool m_pressed = false;
    bool m_longPressed = false;
};
