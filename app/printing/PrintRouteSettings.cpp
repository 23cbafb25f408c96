/*
 * Keeps the printers and kitchen events of each print route as a JSON text in the settings table,
 * under a key made from the route's id. Loading fetches the rows of many routes together, parses
 * each and falls back to defaults built from the route itself where nothing is stored.
 */
#include "printing/PrintRouteSettings.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonWriter.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/SettingsTable.h"
#include "printing/PrintJobCodes.h"
#include "printing/SqlInList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// A missing name gives an empty list, but an explicit null is not an array and throws, as does a
// single element that is not a text.
QStringList stringArray(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        throw FormatError(QStringLiteral("Hatalı yazdırma rotası ayarı"), name);
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            throw FormatError(QStringLiteral("Hatalı yazdırma rotası ayarı"), name);
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

// Route "r1" gives "print.route.r1". Loading builds the key here both for the query and for the
// lookup, so the two always match.
QString routeSettingsKey(const QString& routeId) { return QStringLiteral("print.route.") + routeId; }

PrintRouteSettings defaultRouteSettings(const std::optional<PrintRoute>& route)
{
    PrintRouteSettings settings;
    if (route && route->printerId && !route->printerId->isEmpty())
        settings.printers.append(*route->printerId);
    // Cancellations are not among the defaults; a route handles them only if its stored events
    // name them.
    settings.events = {KitchenEvent::orderCreated, KitchenEvent::orderUpdated};
    return settings;
}

PrintRouteSettings parseRouteSettings(const std::optional<QString>& value,
                                      const std::optional<PrintRoute>& route)
{
    if (!value || value->isEmpty())
        return defaultRouteSettings(route);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value->toUtf8(), &error);
    // Text that is not JSON falls back to the defaults, while valid JSON of the wrong shape, such
    // as [], throws below.
    if (error.error != QJsonParseError::NoError)
        return defaultRouteSettings(route);
    if (!document.isObject())
        throw FormatError(QStringLiteral("Hatalı yazdırma rotası ayarı"), *value);
    const QJsonObject object = document.object();
    PrintRouteSettings settings;
    // Once an object is stored the defaults play no part: {} means no printers and no events, not
    // the route's own printer.
    settings.printers = stringArray(object, QStringLiteral("printers"));
    settings.events = stringArray(object, QStringLiteral("events"));
    settings.events.removeDuplicates();
    return settings;
}

QByteArray encodeRouteSettings(const PrintRouteSettings& settings)
{
    JsonWriter writer;
    writer.beginObject();
    // Both lists are written even when empty, so a route cleared of its printers reads back as
    // such.
    writer.key(QStringLiteral("printers")).value(settings.printers);
    writer.key(QStringLiteral("events")).value(settings.events);
    writer.endObject();
    return writer.take();
}

QHash<QString, PrintRouteSettings> loadRouteSettings(Connection& connection,
                                                     const AppDatabase& database,
                                                     const QList<PrintRoute>& routes)
{
    QHash<QString, PrintRouteSettings> result;
    if (routes.isEmpty())
        return result;
    QStringList keys;
    for (const PrintRoute& route : routes)
        keys.append(routeSettingsKey(route.id));
    QHash<QString, QString> stored;
    // The keys are bound in chunks, each with its own query, and all rows gather in one hash.
    forEachInChunk(keys, [&](const QString& placeholders, const SqlParams& params) {
        const QList<Setting> rows = connection.select(
            database.settings(),
            QStringLiteral("WHERE deleted_at IS NULL AND key IN (%1) ORDER BY updated_at, id")
                .arg(placeholders),
            params);
        // Should a key have several live rows, the later insert replaces the earlier, so with the
        // ascending order the most recently updated value wins and the id settles ties.
        for (const Setting& row : rows)
            stored.insert(row.key, row.value);
    });
    // Goes over the routes, not the rows, so a route without a stored setting still gets an entry
    // with its defaults. A setting of the wrong shape throws and ends the whole load.
    for (const PrintRoute& route : routes) {
        const auto it = stored.constFind(routeSettingsKey(route.id));
        result.insert(
            route.id,
            parseRouteSettings(it == stored.constEnd() ? std::nullopt : std::optional<QString>(*it), route));
    }
    return result;
}
