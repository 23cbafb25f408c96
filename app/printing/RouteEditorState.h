#pragma once

// What the print route editor holds while it is open: the name, the ordered printers (the first
// chosen is the route's main printer), the kitchen events it prints, the copies and the
// categories whose default route it is. The copies are kept as stored until a choice is made,
// and a save always writes the printers and events, also when empty.
#include "data/tables/PrintRoutesTable.h"
#include "printing/PrintRouteSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class RouteEditorState
{
public:
    RouteEditorState(std::optional<PrintRoute> route, PrintRouteSettings settings, QSet<QString> categoryIds);

    [[nodiscard]] const std::optional<PrintRoute>& route() const { return m_route; }

    QString name;
    QStringList printers;
    QStringList events;
    int copies = 1;
    QSet<QString> categories;

    void togglePrinter(const QString& printerId);
    // Kept in the order of the event list, whatever order they were ticked in.
    void toggleEvent(const QString& event);
    void toggleCategory(const QString& categoryId);
    // The copies choice shown: 1 to 3.
    [[nodiscard]] int shownCopies() const { return qBound(1, copies, 3); }

private:
    std::optional<PrintRoute> m_route;
};

// The kitchen events in their order.
[[nodiscard]] QStringList kitchenEvents();
