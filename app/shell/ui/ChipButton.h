#pragma once

#include "shell/ui/AppIcon.h"
#include "shell/ui/ShapedLine.h"

#include <QAbstractButton>

#include <optional>

class QPainter;
class QVariantAnimation;

// A selectable pill with a label and an optional icon (20 px, 8 px before the label), inset 22 x
// 14. Selected: the primary colour with the on-primary label and a shadow in the primary colour at
// 40 %; otherwise subtleSurface with the on-surface label. Colour changes ease over 200 ms.
class ChipButton final : public QAbstractButton
{
    Q_OBJECT

public:
    // Who draws the shadow of a selected chip: the chip itself (a graphics effect), or its parent,
    // a `ChipRow`, which paints it with `paintShadow` (an effect renders and blurs the chip on
    // every repaint near it).
    enum class Shadow
    {
        own,
        byParent,
    };

    ChipButton(const QString& label,
               bool selected,
               std::optional<AppIcon> icon = std::nullopt,
               QWidget* parent = nullptr,
               Shadow shadow = Shadow::own);

    // Where the shadow of a chip at `geometry` may fall.
    [[nodiscard]] static QRect shadowArea(const QRect& geometry);
    // The shadow under this chip when selected and drawn by its parent, as its own effect draws
    // it, in the parent's coordinates.
    void paintShadow(QPainter& painter) const;

    // A chip as a row that draws its chips itself draws it (`context` gives the theme): the
    // label's font, the size for a label of this advance, the pill at `frame` (selection 0 ... 1)
    // and, under a selected chip, its shadow.
    [[nodiscard]] static QFont labelFont();
    [[nodiscard]] static QSize sizeFor(int labelAdvance, const QFont& font, bool withIcon = false);
    static void paintChip(QPainter& painter,
                          const QObject* context,
                          const QRect& frame,
                          qreal selection,
                          bool down,
                          const QStaticText& label,
                          std::optional<AppIcon> icon = std::nullopt,
                          const QString& iconFile = {});
    static void paintChipShadow(QPainter& painter, const QObject* context, const QRect& frame);

    void setSelected(bool selected);
    // A drawing of the icon folder by its file name (a category's icon), in place of the icon.
    void setIconFile(const QString& fileName);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Has the parent repaint where a shadow it paints for this chip at `geometry` falls.
    void updateParentShadow(const QRect& geometry) const;
    // The chip's own shadow effect, made the first time the chip is selected.
    void showOwnShadow(bool shown);
    [[nodiscard]] const QStaticText& shapedLabel() const { return m_label.of(text(), font()); }

    Shadow m_shadow;
    bool m_selected;
    std::optional<AppIcon> m_icon;
    QString m_iconFile;
    qreal m_selection; // 0 unselected ... 1 selected, eased
    QVariantAnimation* m_ease = nullptr;
    // Measured and drawn from the same shaping.
    mutable ShapedLabel m_label;
};
