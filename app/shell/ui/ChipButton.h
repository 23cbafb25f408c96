#pragma once

#include "shell/ui/AppIcon.h"
#include "shell/ui/ShapedLine.h"

#include <QAbstractButton>

#include <optional>

class QVariantAnimation;

// A selectable pill with a label and an optional icon (20 px, 8 px before the label), inset 22 x
// 14. Selected: the primary colour with the on-primary label and a shadow in the primary colour at
// 40 %; otherwise subtleSurface with the on-surface label. Colour changes ease over 200 ms.
class ChipButton final : public QAbstractButton
{
    Q_OBJECT

public:
    ChipButton(const QString& label,
               bool selected,
               std::optional<AppIcon> icon = std::nullopt,
               QWidget* parent = nullptr);

    void setSelected(bool selected);
    // A drawing of the icon folder by its file name (a category's icon), in place of the icon.
    void setIconFile(const QString& fileName);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showShadow(bool shown);
    [[nodiscard]] const QStaticText& shapedLabel() const { return m_label.of(text(), font()); }

    bool m_selected;
    std::optional<AppIcon> m_icon;
    QString m_iconFile;
    qreal m_selection; // 0 unselected ... 1 selected, eased
    QVariantAnimation* m_ease = nullptr;
    // Measured and drawn from the same shaping.
    mutable ShapedLabel m_label;
};
