#pragma once

#include "reports/ui/ReportsDashboard.h"
#include "reports/ui/SalesReportView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class ProviderContainer;
class QVBoxLayout;
class StaffSessionNotifier;

// What the reports screen shows and whom it shows it to.
struct ReportsServices
{
    StaffSessionNotifier& session;
    DashboardServices dashboard;
    SalesReportServices sales;
    // The end-of-day page (its dialogs reach the day's services themselves).
    std::function<QWidget*(QWidget* parent)> dayPage;

    static ReportsServices from(ProviderContainer& container);
};

// The reports of the branch under one header with its tabs: "Overview", "Sales Report" (only for
// a member who may see every report) and "End of Day". Only a member with the report-view
// permission sees it; anyone else, and nobody signed in, sees the no-permission view. The page
// follows the session: a change of member or permissions redraws it, the chosen tab kept.
// Keys: "reportsScreen", "reportTabBar", "tab-ReportsTab.overview", "tab-ReportsTab.sales",
// "tab-ReportsTab.dayEnd", "reportsOverview", "reportsSales", "dayPage", "noPermissionView".
class ReportsScreen final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString overviewTab = QStringLiteral("ReportsTab.overview");
    static inline const QString salesTab = QStringLiteral("ReportsTab.sales");
    static inline const QString dayEndTab = QStringLiteral("ReportsTab.dayEnd");

    explicit ReportsScreen(ReportsServices services, QWidget* parent = nullptr);

    [[nodiscard]] const QString& selectedTab() const { return m_selected; }
    // The tab drawn: the selected one, but the sales report falls back to the overview for a
    // member who may not see it.
    [[nodiscard]] QString shownTab() const;
    void selectTab(const QString& tab);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildTab(const QString& tab, QWidget* parent);
    void fitMargins();

    ReportsServices m_services;
    QString m_selected = overviewTab;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
};
