/*
 * Keeps the working copy of one print route while it is edited: a toggle takes out an entry that
 * is present and otherwise adds it.
 */
#include "printing/RouteEditorState.h"

#include "printing/PrintJobCodes.h"

QStringList kitchenEvents()
{
    return {KitchenEvent::orderCreated, KitchenEvent::orderUpdated, KitchenEvent::orderCancelled};
}

RouteEditorState::RouteEditorState(std::optional<PrintRoute> route,
                                   PrintRouteSettings settings,
                                   QSet<QString> categoryIds)
    : printers(std::move(settings.printers))
    , events(std::move(settings.events))
    , categories(std::move(categoryIds))
    , m_route(std::move(route))
{
    // Without a stored route the name stays empty and copies stays 1.
    if (m_route) {
        name = m_route->name;
        copies = int(m_route->copies);
    }
}

void RouteEditorState::togglePrinter(const QString& printerId)
{
    if (!printers.removeAll(printerId))
        printers.append(printerId);
}

void RouteEditorState::toggleEvent(const QString& event)
{
    if (events.removeAll(event))
        return;
    // Adding rebuilds the list from kitchenEvents(): with orderCancelled ticked, ticking
    // orderCreated gives orderCreated, orderCancelled. A code that kitchenEvents() lacks does not
    // survive this.
    QStringList ordered;
    for (const QString& known : kitchenEvents()) {
        if (known == event || events.contains(known))
            ordered.append(known);
    }
    events = ordered;
}

void RouteEditorState::toggleCategory(const QString& categoryId)
{
    if (!categories.remove(categoryId))
        categories.insert(categoryId);
}
