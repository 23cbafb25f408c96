#pragma once

#include "core/money/Money.h"
#include "shell/ui/AppIcon.h"

#include <QColor>
#include <QFrame>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QBrush;
class QFont;
class QPainter;
class QTimer;

// A product card: a picture area (the colour at 12 %, or subtleSurface, with the icon at 40 px and
// an optional badge pill at the top left), the name in at most two lines, and the price in the
// primary colour. A press runs the press action; holding it for half a second runs the long-press
// action instead.
class ProductTile final : public QFrame
{
    Q_OBJECT

    struct Texts;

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

    // Who draws the tile's card and shadow: the tile itself (the shadow a graphics effect), or
    // its parent, which paints the cards of many tiles at once with `paintCard` (far cheaper
    // than an effect and a card drawn by each); the tile then draws its icon, badge and texts on
    // that card, and the card itself only while it is pressed.
    enum class Shadow
    {
        own,
        byParent,
    };

    explicit ProductTile(Options options, QWidget* parent = nullptr, Shadow shadow = Shadow::own);
    ~ProductTile() override;

    // The texts of many tiles laid out once for a view that shows many products (a grid), so a
    // product it shows again is not shaped again: a bounded number, dropped with the view.
    class TextCache
    {
    public:
        TextCache();
        ~TextCache();
        TextCache(const TextCache&) = delete;
        TextCache& operator=(const TextCache&) = delete;

    private:
        friend class ProductTile;
        QHash<QString, std::shared_ptr<const Texts>> m_texts; // by name, price and width
    };

    // From now on the tile takes its laid-out texts from `cache` and leaves them there; the
    // cache outlives the tile's paints.
    void setTextCache(TextCache* cache) { m_textCache = cache; }

    // Paints, in the parent's coordinates, the tile's card and its shadow with `margin` of the
    // parent's `background` around it (every pixel of that area): one opaque picture per look
    // and size, copied, when the background is one opaque colour; else the background, the
    // shadow and the card drawn in turn.
    void paintCard(QPainter& painter, const QBrush& background, int margin);

    // Shows another product in the same tile (a grid reuses its tiles); a press under way is
    // dropped.
    void setOptions(Options options);

    [[nodiscard]] const QString& name() const { return m_options.name; }
    [[nodiscard]] QString priceText() const;
    [[nodiscard]] QSize sizeHint() const override { return QSize(180, 220); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picture area of the card, above the texts; lays the texts out first when the product
    // or the width changed.
    [[nodiscard]] QRectF pictureArea();
    // Lays out the name and the price for `width`, once per product and width.
    void layOutTexts(int width);

    Options m_options;
    Shadow m_shadow;
    std::shared_ptr<const Texts> m_texts; // made at the first paint of each product
    TextCache* m_textCache = nullptr;
    QTimer* m_longPress;
    bool m_pressed = false;
    bool m_longPressed = false;
};
