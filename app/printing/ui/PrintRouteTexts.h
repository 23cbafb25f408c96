#pragma once

// How print routes read on screen: the kitchen events' labels and explanations, and a route
// row's subtitle.
#include "data/tables/PrintRoutesTable.h"
#include "printing/PrintRouteSettings.h"

#include <QHash>
#include <QString>

class AppLocalizations;

[[nodiscard]] QString kitchenEventLabel(const QString& event, const AppLocalizations& l10n);
[[nodiscard]] QString kitchenEventExplanation(const QString& event, const AppLocalizations& l10n);
// "Bar, Kitchen · 2× · 3 categories · New order · Order cancelled": the live printers of the
// route's list (or "No printer (not printed)"), the copies, the categories and the events.
[[nodiscard]] QString routeRowSubtitle(const PrintRoute& route,
                                       const PrintRouteSettings& settings,
                                       int categoryCount,
                                       const QHash<QString, QString>& printerNames,
                                       const AppLocalizations& l10n);
