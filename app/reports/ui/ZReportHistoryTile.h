#pragma once

#include "data/tables/WorkPeriodsTable.h"
#include "reports/ZReport.h"

#include <QWidget>

#include <optional>

class ZReportPrinter;

// One closed day in the list of past Z reports: its number in a badge, "Z Report #n", the span
// it covers (the closing time when no report is stored), the revenue, and a print button. A tap
// opens the stored report; a day without one does not react.
// Keys: the row "z-" + the Z number, its print button "z-print-" + the Z number.
class ZReportHistoryTile final : public QWidget
{
    Q_OBJECT

public:
    ZReportHistoryTile(const WorkPeriod& period, ZReportPrinter& zReports, QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<ZReport>& report() const { return m_report; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ZReportPrinter& m_zReports;
    WorkPeriod m_period;
    std::optional<ZReport> m_report;
};
