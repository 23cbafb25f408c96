#pragma once

#include "data/tables/WorkPeriodsTable.h"
#include "payments/WorkPeriodResults.h"
#include "payments/ui/DayServices.h"
#include "reports/NameLookup.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class DataPanel;
class QScrollArea;
class QVBoxLayout;

// The end of the day: whether a day is open and since when, the day actions (open, cash in, cash
// out, close), what the drawer should hold, the sales since the last close, and the past Z
// reports. Every figure follows the open day live, so a payment, a movement, an opening or a
// close on any device shows at once. A progress ring shows until the day and the names are
// known.
// Keys: "dayPage", "dayLoading", "day-status", "day-open", "cash-in", "cash-out", "day-close",
// "expected-cash", "expected-foreign-<code>", "open-tickets-warning", "day-late", "zReportsPanel",
// "z-<number>" (ZReportHistoryTile).
class DayPage final : public QWidget
{
    Q_OBJECT

public:
    // Below it the drawer and the sales stand one above the other.
    static constexpr int cardsSideBySideFrom = 960;

    explicit DayPage(DayServices services, QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<DayData>& day() const { return m_day; }

signals:
    // The figures on screen were replaced by newer ones.
    void dayShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildDay();
    void rebuildReports();
    void fitPanel();
    QWidget* buildStateCard(QWidget* parent);
    QWidget* buildDrawerCard(QWidget* parent);
    QWidget* buildSalesCard(QWidget* parent);

    DayServices m_services;
    std::optional<DayData> m_day;
    std::optional<NameLookup> m_names;
    QList<WorkPeriod> m_closed;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_loading;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_top;
    DataPanel* m_panel = nullptr;
};
