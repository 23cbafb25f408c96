#pragma once

#include "core/time/DelayTimer.h"
#include "data/tables/PrintRoutesTable.h"
#include "printing/PrintRouteSettings.h"
#include "printing/ui/PrintingScreenServices.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class ListPage;
template <typename T> class ListPageItems;

// The print routes: where the kitchen tickets of each group of categories go, with their
// printers, copies, categories and events; a row opens the route editor, its bin deletes the
// route. Follows routes, their settings, categories and printers live.
// Keys: "printRoutesScreen", rows "route-<name>".
class PrintRoutesScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit PrintRoutesScreen(PrintingScreenServices services,
                               QWidget* parent = nullptr,
                               DelayTimerFactory timers = eventLoopDelayTimers());
    ~PrintRoutesScreen() override;

    [[nodiscard]] ListPage* listPage() const { return m_page; }

private:
    void showRoutes();
    [[nodiscard]] PrintRouteSettings settingsOf(const PrintRoute& route) const;
    QWidget* buildRow(const PrintRoute& route, QWidget* parent);

    PrintingScreenServices m_services;
    ListPage* m_page;
    std::unique_ptr<ListPageItems<PrintRoute>> m_items;
    std::optional<QList<PrintRoute>> m_routes;
    QHash<QString, PrintRouteSettings> m_settings;
    QHash<QString, QSet<QString>> m_categories;
    QHash<QString, QString> m_printerNames;
};
