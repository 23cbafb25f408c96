#pragma once

// The floor's status filters, drawn by one widget and wrapped like words when the floor is
// narrow: one stadium-shaped button per status with the status's dot, its name and count
// ("Occupied (3)"). The selected one takes the status's fill and border; the others the surface
// with a thin outline. Keys: "status-filter-" + the status name.
#include "core/enums/TableStatus.h"
#include "shell/ui/PaintedButtonRow.h"
#include "shell/ui/ShapedLine.h"

#include <array>
#include <optional>

class TableStatusFilters final : public PaintedButtonRow
{
    Q_OBJECT

public:
    static constexpr std::array<TableStatus, 4> statuses{TableStatus::empty, TableStatus::occupied,
                                                         TableStatus::billRequested, TableStatus::reserved};

    explicit TableStatusFilters(QWidget* parent = nullptr);

    // The count of each of `statuses`, in their order, and the status filtered by.
    void setCounts(const std::array<int, 4>& counts, std::optional<TableStatus> selected);

    [[nodiscard]] QString buttonName(qsizetype index) const override { return m_texts.at(index); }
    [[nodiscard]] bool buttonSelected(qsizetype index) const override
    {
        return statuses.at(index) == m_selected;
    }

protected:
    void paintButton(QPainter& painter, qsizetype index, const QRect& frame, bool down) override;

private:
    QStringList m_texts;
    std::array<ShapedLabel, 4> m_labels;
    std::optional<TableStatus> m_selected;
};
