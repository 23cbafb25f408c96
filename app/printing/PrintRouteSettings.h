#pragma once

// The options of one print route: which printers print it and for which kitchen events. Stored
// as the replicated setting "print.route." + route id with the value
// {"printers": [printer ids], "events": [event codes]}.
#include "data/tables/PrintRoutesTable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppDatabase;
class Connection;

struct PrintRouteSettings
{
    QStringList printers; // in order; empty: one job without printer (the route's own printer)
    QStringList events;   // a set kept in insertion order

    bool operator==(const PrintRouteSettings&) const = default;
};

// "print.route." + route id.
[[nodiscard]] QString routeSettingsKey(const QString& routeId);

// Printers [the route's printer_id] when it has one, else []; events ORDER_CREATED and
// ORDER_UPDATED. Without a route: no printers and the same events.
[[nodiscard]] PrintRouteSettings defaultRouteSettings(const std::optional<PrintRoute>& route);

// A stored value: none or empty gives the defaults, as does text that is not JSON. Valid JSON
// of another shape (not an object, arrays of other than strings) throws FormatError.
[[nodiscard]] PrintRouteSettings parseRouteSettings(const std::optional<QString>& value,
                                                    const std::optional<PrintRoute>& route);

// {"printers":[...],"events":[...]} in list order.
[[nodiscard]] QByteArray encodeRouteSettings(const PrintRouteSettings& settings);

// The settings of every given route, read in one query of the live setting rows; on the worker.
[[nodiscard]] QHash<QString, PrintRouteSettings> loadRouteSettings(Connection& connection,
                                                                   const AppDatabase& database,
                                                                   const QList<PrintRoute>& routes);
