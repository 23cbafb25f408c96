#pragma once

// A stadium-shaped filter button for one table status: the status's dot, its name and count
// ("Occupied (3)"). Selected it takes the status's fill and border; otherwise the surface with a
// thin outline. Key: "status-filter-" + the status name.
#include "core/enums/TableStatus.h"
#include "shell/ui/ShapedLine.h"

#include <QAbstractButton>

class TableStatusFilterChip final : public QAbstractButton
{
    Q_OBJECT

public:
    TableStatusFilterChip(TableStatus status, int count, bool selected, QWidget* parent = nullptr);

    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TableStatus m_status;
    bool m_selected;
    // Measured and drawn from the same shaping.
    mutable ShapedLabel m_label;
};
