#pragma once

// A line of chips in `ChipButton`'s look drawn by one widget, one of them selected (with its
// shadow): for rows of many chips built anew often, such as a screen's tabs. Clicking a chip
// emits `clicked` with its index; each chip is reachable by its key and is an accessible button
// named by its label.
#include "shell/ui/PaintedButtonRow.h"
#include "shell/ui/ShapedLine.h"

class ChipStrip final : public PaintedButtonRow
{
    Q_OBJECT

public:
    struct Chip
    {
        QString key;
        QString label;
    };

    ChipStrip(QMargins margins, int spacing, QWidget* parent = nullptr);

    // These chips, the one at `selected` selected (none when -1).
    void setChips(QList<Chip> chips, qsizetype selected);

    [[nodiscard]] QString buttonName(qsizetype index) const override { return m_chips.at(index).label; }
    [[nodiscard]] bool buttonSelected(qsizetype index) const override { return index == m_selected; }
    [[nodiscard]] QAccessible::Role buttonsRole() const override { return QAccessible::PageTabList; }

protected:
    void paintButton(QPainter& painter, qsizetype index, const QRect& frame, bool down) override;
    void paintUnder(QPainter& painter, const QRegion& region) override;

private:
    QList<Chip> m_chips;
    QList<ShapedLabel> m_labels;
    qsizetype m_selected = -1;
};
