/*
 * Draws the reports page out of two inputs, the signed-in member's permissions and the chosen tab.
 * The constructor, a session change and a tab pick all end in rebuild(), which drops the old
 * content and builds the header, the tab bar and the one shown page anew. Pages of other tabs are
 * not kept in the background, so whatever a page held is gone once it is left. Only m_selected
 * lives through a rebuild.
 */
#include "reports/ui/ReportsScreen.h"

#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/RequireApproval.h"
#include "reports/ui/DayPage.h"
#include "reports/ui/ReportTabBar.h"
#include "reports/ui/ReportsDashboard.h"
#include "reports/ui/SalesReportView.h"
#include "shell/AppLocalizations.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/ui/PageHeader.h"

#include <QResizeEvent>
#include <QVBoxLayout>

ReportsServices ReportsServices::from(ProviderContainer& container)
{
    // The day's services are gathered once and kept in the closure, so an end-of-day page can be
    // built later without the container.
    return {container.read(staffSessionProvider), DashboardServices::from(container),
            SalesReportServices::from(container),
            [day = DayServices::from(container)](QWidget* parent) -> QWidget* {
                return new DayPage(day, parent);
            }};
}

ReportsScreen::ReportsScreen(ReportsServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("reportsScreen"));
    m_layout->setSpacing(0);
    // The session is held by reference and has to outlive the screen.
    connect(&m_services.session, &StaffSessionNotifier::sessionChanged, this, &ReportsScreen::rebuild);
    rebuild();
}

// m_selected is left alone when the permission is missing, so the sales report comes back by
// itself when a member who may see it signs in.
QString ReportsScreen::shownTab() const
{
    if (m_selected == salesTab && !m_services.session.hasPermission(Permission::reportViewAll))
        return overviewTab;
    return m_selected;
}

void ReportsScreen::selectTab(const QString& tab)
{
    m_selected = tab;
    rebuild();
}

void ReportsScreen::rebuild()
{
    // The call may come from a tab bar or dashboard inside this very content, whose handler is
    // still running, so it is hidden now and deleted only back in the event loop.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    const StaffSessionNotifier& session = m_services.session;
    if (!session.hasPermission(Permission::reportView)) {
        m_content = new NoPermissionView(this);
        m_layout->addWidget(m_content);
        fitMargins();
        return;
    }
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QList<std::pair<QString, QString>> tabs{
        {overviewTab, l10n.pick(QStringLiteral("Özet"), QStringLiteral("Overview"))}};
    if (session.hasPermission(Permission::reportViewAll))
        tabs.append({salesTab, l10n.pick(QStringLiteral("Satış Raporu"), QStringLiteral("Sales Report"))});
    tabs.append({dayEndTab, l10n.pick(QStringLiteral("Gün Sonu"), QStringLiteral("End of Day"))});
    // The tab bar and the page both use this value, so the marked tab and the page below it agree.
    const QString shown = shownTab();
    auto* tabBar = new ReportTabBar(tabs, shown, [this](const QString& tab) { selectTab(tab); });
    column->addWidget(
        new PageHeader(l10n.pick(QStringLiteral("Raporlar"), QStringLiteral("Reports")),
                       l10n.pick(QStringLiteral("Satış özeti, tarih aralıklı raporlar ve gün sonu"),
                                 QStringLiteral("Sales overview, date-range reports and end of day")),
                       {tabBar}, content));
    column->addWidget(buildTab(shown, content), 1);
    m_content = content;
    m_layout->addWidget(content);
    fitMargins();
}

QWidget* ReportsScreen::buildTab(const QString& tab, QWidget* parent)
{
    if (tab == dayEndTab)
        return m_services.dayPage(parent);
    auto* view = new QWidget(parent);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (tab == overviewTab) {
        view->setObjectName(QStringLiteral("reportsOverview"));
        column->addWidget(new ReportsDashboard(
                              m_services.dashboard, [this] { selectTab(dayEndTab); }, view),
                          1);
    } else {
        view->setObjectName(QStringLiteral("reportsSales"));
        column->addWidget(new SalesReportView(m_services.sales, view), 1);
    }
    return view;
}

void ReportsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitMargins();
}

void ReportsScreen::fitMargins()
{
    // Measured on the whole window, not on the screen's own width: at 960 the margin is 24, at 959
    // it is 16.
    const int margin = window()->width() >= 960 ? 24 : 16;
    m_layout->setContentsMargins(margin, margin, margin, margin);
}
