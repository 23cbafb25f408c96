#pragma once

// The page of "/online": the delivery platforms' orders as cards under three tabs (active, new,
// completed), the store toolbar in the header, and, on a device that does not run the
// online-order service, a notice that actions are taken on the main register. A card opens the
// order's detail pane. Keys: "online-tab-active", "online-tab-fresh", "online-tab-done".
#include "channels/OnlineOrderRepository.h"
#include "channels/ui/OnlineOrdersServices.h"

#include <QWidget>

class ChipButton;
class DataPanel;
class OnlineOrderNotice;

class OnlineOrdersScreen final : public QWidget
{
    Q_OBJECT

public:
    enum class Tab
    {
        active,
        fresh,
        done,
    };

    OnlineOrdersScreen(OnlineOrdersServices services, QWidget* parent);

    // The orders of a tab, in the list's order.
    [[nodiscard]] static QList<OnlineOrderEntry> ordersOf(const QList<OnlineOrderEntry>& entries, Tab tab);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showEntries();
    void showNotice();
    [[nodiscard]] int columnsFor(int width) const;

    OnlineOrdersServices m_services;
    QList<OnlineOrderEntry> m_entries;
    Tab m_tab = Tab::active;
    QList<ChipButton*> m_tabs;
    OnlineOrderNotice* m_notice;
    DataPanel* m_panel;
    int m_columns = 0;
};
