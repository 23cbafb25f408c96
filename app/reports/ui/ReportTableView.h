#pragma once

// One table of the sales report: a header row and one row per entry, all columns of equal width,
// inset 16 left and right; cells are single texts (cut with an ellipsis when too long), numeric
// columns aligned to the end. Painted, so a year of products costs one widget. Without rows it
// is "No sales in this range".
#include "reports/SalesReportTables.h"

#include <QWidget>

class ReportTableView final : public QWidget
{
    Q_OBJECT

public:
    explicit ReportTableView(ReportTableData data, QWidget* parent = nullptr);

    [[nodiscard]] const ReportTableData& data() const { return m_data; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int rowHeight() const;

    ReportTableData m_data;
};

// The table, or the empty state when it has no rows.
[[nodiscard]] QWidget* buildReportTable(ReportTableData data, QWidget* parent);
