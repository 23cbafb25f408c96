#pragma once

// The sales report of any range: the range by a quick choice or picked by dates, the range's
// figures, one section's table (or the income and expense summary), "Print report" and the
// exports to PDF and Excel. Follows the range's sales as they change; a new range loads anew.
#include "core/time/Clock.h"
#include "reports/NameLookup.h"
#include "reports/ReportRange.h"
#include "reports/SalesReportTables.h"
#include "reports/SalesSummary.h"
#include "reports/ui/PrintSummaryButton.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class FinanceRepository;
class LiveQuery;
class ProviderContainer;
class QPushButton;
class QVBoxLayout;
class WorkPeriodRepository;

struct SalesReportServices
{
    WorkPeriodRepository& days;
    FinanceRepository& finance;
    QString reportsFolder;
    PrintSummaryAction printSummary;
    std::shared_ptr<const Clock> clock;

    static SalesReportServices from(ProviderContainer& container);
};

class SalesReportView;
QCoro::Task<void> runReportExport(QPointer<SalesReportView> view, bool pdf);
QCoro::Task<void> pickCustomRange(QPointer<SalesReportView> view);

// Keys: "salesReport", "range-<preset>" (today, yesterday, week, month, custom), "report-range",
// "salesReportLoading", "report-print", "export-pdf", "export-excel", "report-revenue",
// "reportSectionPanel", "tab-_Section.<section>"; notices "export-done", "export-failed".
class SalesReportView final : public QWidget
{
    Q_OBJECT

public:
    // Narrower than this the section's tabs go below its title, not beside it.
    static constexpr int compactWidth = 600;

    SalesReportView(SalesReportServices services, QWidget* parent = nullptr);

    [[nodiscard]] ReportPreset preset() const { return m_preset; }
    [[nodiscard]] const SummaryRange& range() const { return m_range; }
    [[nodiscard]] SalesReportSection section() const { return m_section; }
    [[nodiscard]] bool isExporting() const { return m_exporting; }
    [[nodiscard]] const std::optional<SalesSummary>& summary() const { return m_summary; }

    // A quick choice's range from now; `custom` asks for dates (cancelled: nothing changes).
    void applyPreset(ReportPreset preset);
    void showRange(ReportPreset preset, SummaryRange range);
    void selectSection(SalesReportSection section);
    void startExport(bool pdf);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend QCoro::Task<void> runReportExport(QPointer<SalesReportView> view, bool pdf);
    friend QCoro::Task<void> pickCustomRange(QPointer<SalesReportView> view);

    void watchRange();
    void rebuildTop();
    void rebuildBody();
    void setExporting(bool exporting);
    QWidget* buildFigures(QWidget* parent);
    QWidget* buildSection(QWidget* parent);

    SalesReportServices m_services;
    ReportPreset m_preset = ReportPreset::today;
    SummaryRange m_range;
    SalesReportSection m_section = SalesReportSection::payments;
    bool m_exporting = false;
    // Whether the body was built for a compact width.
    bool m_compact = false;
    bool m_topCompact = false;
    std::optional<SalesSummary> m_summary;
    std::optional<NameLookup> m_names;
    QPointer<LiveQuery> m_summaryQuery;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_body;
    QPointer<QPushButton> m_pdf;
    QPointer<QPushButton> m_excel;
};
