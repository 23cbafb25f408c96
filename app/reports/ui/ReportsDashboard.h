#pragma once

// The reports' overview of today against yesterday: four headline figures, today by channel
// and platform with "Print report", the hourly sales chart, the payment methods ring, the top
// sellers and the way to the day close. Follows the sales and the open tickets as they change.
#include "core/time/Clock.h"
#include "pos/ActiveTicketView.h"
#include "reports/NameLookup.h"
#include "reports/SalesSummary.h"
#include "reports/SummaryRange.h"
#include "reports/ui/PrintSummaryButton.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class LiveQuery;
class ProviderContainer;
class QVBoxLayout;
class WorkPeriodRepository;

struct DashboardServices
{
    WorkPeriodRepository& days;
    std::function<LiveQuery*(QObject* receiver,
                             std::function<void(const QList<ActiveTicketView>&)> onTickets)>
        watchActiveTickets;
    PrintSummaryAction printSummary;
    std::shared_ptr<const Clock> clock;

    static DashboardServices from(ProviderContainer& container);
};

// Keys: "reportsDashboard", "dashboardLoading", "kpi-revenue", "kpi-tickets", "kpi-average",
// "kpi-open" (each with "-value" and "-change"), "dashboard-channels", "dashboard-outgoing",
// "dashboard-print-sales", "channel-<channel>", "dashboard-online-summary", "platform-<name>",
// "dashboard-hourly", "dashboard-payments", "dashboard-payments-empty", "top-<name>",
// "dashboard-top-empty", "dashboard-day-end".
class ReportsDashboard final : public QWidget
{
    Q_OBJECT

public:
    ReportsDashboard(DashboardServices services,
                     std::function<void()> onOpenDayEnd,
                     QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<SalesSummary>& today() const { return m_today; }
    // Every figure the page shows has arrived and is drawn.
    [[nodiscard]] bool isComplete() const { return m_today && m_yesterday && m_names && m_openLoaded; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildTiles(QWidget* parent);
    QWidget* buildChannels(QWidget* parent);
    QWidget* buildHourly(QWidget* parent);
    QWidget* buildPayments(QWidget* parent);
    QWidget* buildTopSellers(QWidget* parent);

    DashboardServices m_services;
    std::function<void()> m_onOpenDayEnd;
    SummaryRange m_todayRange;
    std::optional<SalesSummary> m_today;
    std::optional<SalesSummary> m_yesterday;
    std::optional<NameLookup> m_names;
    QList<ActiveTicketView> m_open;
    bool m_openLoaded = false;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    int m_builtColumns = 0;
};
