/*
 * Renders a queued print job in one pass: renderJob() parses the payload, finds route, printer,
 * branch and language, then buildDocument() picks the builder for the job's kind and gathers the
 * names, template and time that builder needs. Rows used by many jobs are cached in hashes, and
 * the database's tablesChanged signal empties the hash of a written table through forget().
 * Because the reads are coroutines, a commit can land while one is suspended; a generation number
 * per table lets keep() refuse such a result. Missing printers or records end as a SkippedJob,
 * while malformed payloads and unconnected sources throw.
 */
#include "printing/PrintDocumentRenderer.h"

#include "core/errors/FormatError.h"
#include "core/errors/StateError.h"
#include "core/json/JsonDocumentReader.h"
#include "core/money/Currency.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/PrintJobsTable.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/PrintersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "printing/BillDocument.h"
#include "printing/KitchenTicketDocument.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintTemplateStore.h"
#include "printing/PrintingRepository.h"
#include "printing/ReceiptPrinterKey.h"
#include "printing/ReportDocuments.h"
#include "printing/SqlInList.h"
#include "sync/SettingsStore.h"

#include <QJsonArray>

namespace {

// The tables whose rows the renderer keeps between jobs.
const QString printersTable = QStringLiteral("printers");
// Each name is both the key into m_generations and the text looked up in the set that
// tablesChanged delivers, so it must equal the name the database reports; a mismatch would leave
// the cache filled after a commit.
const QString routesTable = QStringLiteral("print_routes");
const QString branchesTable = QStringLiteral("branches");
const QString languagesTable = QStringLiteral("languages");
const QString settingsTable = QStringLiteral("settings");
const QString templatesTable = QStringLiteral("print_templates");
const QString paymentMethodsTable = QStringLiteral("payment_methods");
const QString usersTable = QStringLiteral("users");

// Kitchen and test jobs are left out on purpose of the fallback in renderJob(): without a printer
// of their own or of their route they are skipped instead of coming out at the bill printer.
bool usesBillPrinter(const QString& kind)
{
    return kind == PrintJobKind::bill || kind == PrintJobKind::receipt ||
           kind == PrintJobKind::accountStatement || kind == PrintJobKind::zReport ||
           kind == PrintJobKind::salesSummary;
}

// A missing key, a value that is not text and an empty text all give none, so callers have one
// case to test. An id stored as a JSON number therefore counts as absent.
std::optional<QString> payloadText(const QJsonObject& payload, const QString& key)
{
    const QJsonValue value = payload.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

// The four services are held by reference and must outlive the renderer. The guard is the
// connection's context object: the lambda uses `this`, and destroying the guard disconnects it.
PrintDocumentRenderer::PrintDocumentRenderer(AppDatabase& database,
                                             PrintingRepository& printing,
                                             PrintTemplateStore& templates,
                                             SettingsStore& settings,
                                             std::shared_ptr<const Clock> clock,
                                             TicketPrintDataLoader tickets)
    : m_database(database)
    , m_printing(printing)
    , m_templates(templates)
    , m_settings(settings)
    , m_clock(std::move(clock))
    , m_tickets(std::move(tickets))
    , m_cacheGuard(std::make_unique<QObject>())
{
    QObject::connect(&m_database, &Database::tablesChanged, m_cacheGuard.get(),
                     [this](const QSet<QString>& tables) { forget(tables); });
}

// The generation rises for every reported table, cached or not, and clearing alone would not be
// enough: a read already under way would put its old row back afterwards. m_contexts is not
// cleared here because its key carries everything it depends on.
void PrintDocumentRenderer::forget(const QSet<QString>& tables)
{
    for (const QString& table : tables)
        ++m_generations[table];
    if (tables.contains(printersTable))
        m_printers.clear();
    if (tables.contains(routesTable))
        m_routes.clear();
    if (tables.contains(branchesTable))
        m_branch.clear();
    if (tables.contains(languagesTable))
        m_defaultLanguage.clear();
    if (tables.contains(settingsTable))
        m_billPrinter.clear();
    if (tables.contains(templatesTable))
        m_templateCache.clear();
    if (tables.contains(paymentMethodsTable))
        m_paymentMethods.clear();
    if (tables.contains(usersTable))
        m_userNames.clear();
}

// A second source for the same kind replaces the first. Only the kinds that buildDocument() passes
// to fromSource() look here.
void PrintDocumentRenderer::setDocumentSource(const QString& kind, PrintDocumentSource source)
{
    m_sources.insert(kind, std::move(source));
}

// The record id is tested before the source, so a job that names no record is skipped even when no
// source is connected; with an id, a missing source is an error.
QCoro::Task<std::optional<Printout>> PrintDocumentRenderer::fromSource(QString kind,
                                                                       std::optional<QString> recordId,
                                                                       std::optional<Branch> branch,
                                                                       PrintContext context)
{
    if (!recordId)
        co_return std::nullopt;
    const auto source = m_sources.constFind(kind);
    if (source == m_sources.constEnd())
        throw StateError(QStringLiteral("Belge verisi okunamıyor: ") + kind +
                         QStringLiteral(" kaynağı bağlı değil"));
    co_return co_await (*source)(std::move(*recordId), std::move(branch), std::move(context));
}

// `generation` must be read before the awaited query starts. If it was 4 then and a commit raised
// it to 5 during the read, the value still serves the current job but is not stored, and the next
// job reads again. A table not yet written counts as 0 on both sides.
template <typename T>
void PrintDocumentRenderer::keep(QHash<QString, T>& slot,
                                 const QString& key,
                                 const QString& table,
                                 quint64 generation,
                                 const T& value)
{
    // A commit to the table while the read ran may have made the value stale: use it, keep it not.
    if (m_generations.value(table) == generation)
        slot.insert(key, value);
}

QCoro::Task<RenderOutcome> PrintDocumentRenderer::renderJob(PrintJob job)
{
    // Parsed before anything else, so a broken payload throws even for a job that would have been
    // skipped for want of a printer.
    const QJsonObject payload = readJsonObject(job.payloadJson.toUtf8());

    std::optional<PrintRoute> route;
    if (job.routeId && !job.routeId->isEmpty()) {
        const QString routeId = *job.routeId;
        // A hit is copied out before the next co_await, since another job may change the hash
        // while this one is suspended. A route that was not found is kept as an empty optional, so
        // its absence is not queried again until the table is written.
        if (const auto hit = m_routes.constFind(routeId); hit != m_routes.constEnd()) {
            route = *hit;
        } else {
            const quint64 generation = m_generations.value(routesTable);
            route = co_await m_printing.routeById(routeId);
            keep(m_routes, routeId, routesTable, generation, route);
        }
    }

    // The first non-empty id wins: the job's, then its route's, then the bill printer setting. The
    // choice is by id alone; if that printer turns out to be gone or inactive, the job is skipped
    // and no later candidate is tried.
    std::optional<QString> printerId = job.printerId;
    if ((!printerId || printerId->isEmpty()) && route)
        printerId = route->printerId;
    if ((!printerId || printerId->isEmpty()) && usesBillPrinter(job.kind)) {
        // This cache holds a single value under one fixed key. The presence of the entry tells
        // "read, but not set" from "not read yet".
        if (const auto hit = m_billPrinter.constFind(QString()); hit != m_billPrinter.constEnd()) {
            printerId = *hit;
        } else {
            const quint64 generation = m_generations.value(settingsTable);
            printerId = co_await m_settings.getSetting(receiptPrinterKey);
            keep(m_billPrinter, QString(), settingsTable, generation, printerId);
        }
    }
    if (!printerId || printerId->isEmpty()) {
        // Named by its route when it has one that lacks a printer; lines of no route, a route that
        // is gone and a bill printer never chosen have no name to give.
        co_return SkippedJob{route ? route->name : QStringLiteral("—")};
    }
    const QString chosenPrinter = *printerId;
    std::optional<Printer> printer;
    if (const auto hit = m_printers.constFind(chosenPrinter); hit != m_printers.constEnd()) {
        printer = *hit;
    } else {
        const quint64 generation = m_generations.value(printersTable);
        printer = co_await m_printing.printerById(chosenPrinter);
        keep(m_printers, chosenPrinter, printersTable, generation, printer);
    }
    if (!printer)
        co_return SkippedJob{QStringLiteral("—")};
    // An inactive printer still has a row, so the skip can carry its name, unlike the unknown id
    // above.
    if (!printer->isActive)
        co_return SkippedJob{printer->name};

    std::optional<Branch> branch;
    if (const auto hit = m_branch.constFind(QString()); hit != m_branch.constEnd()) {
        branch = *hit;
    } else {
        const quint64 generation = m_generations.value(branchesTable);
        auto reading = m_database.select(m_database.branches(), QStringLiteral("LIMIT 1"));
        const QList<Branch> rows = co_await std::move(reading);
        branch = rows.isEmpty() ? std::nullopt : std::optional<Branch>(rows.front());
        keep(m_branch, QString(), branchesTable, generation, branch);
    }
    const QString defaultLanguage = co_await defaultDocumentLanguage();

    // A payload locale that is absent or null falls through to the printer, the branch and then
    // "tr". Any text in the payload is taken as the choice, whereas empty printer and branch
    // values are passed over.
    QString locale;
    const QJsonValue chosen = payload.value(QStringLiteral("locale"));
    if (!chosen.isUndefined() && !chosen.isNull()) {
        if (!chosen.isString())
            throw FormatError(QStringLiteral("Hatalı JSON alanı"), QStringLiteral("locale"));
        locale = chosen.toString();
    } else if (printer->locale && !printer->locale->isEmpty()) {
        locale = *printer->locale;
    } else if (branch && !branch->defaultLanguage.isEmpty()) {
        locale = branch->defaultLanguage;
    } else {
        locale = QStringLiteral("tr");
    }
    locale = documentLanguageCode(locale);
    // Made once per language and currency: a locale's formats are costly to set up per job.
    const QString contextKey =
        locale + (locale == defaultLanguage ? QStringLiteral("+") : QStringLiteral("-")) + baseCurrencyCode();
    // The key holds the language, whether it is the default, and the currency: with default "tr"
    // and currency "EUR", Turkish gives "tr+EUR" and English "en-EUR". A new default language or
    // currency thus leads to a new entry instead of a stale one.
    auto known = m_contexts.constFind(contextKey);
    if (known == m_contexts.constEnd())
        known = m_contexts.insert(contextKey, PrintContext(locale, locale == defaultLanguage));
    // Copied, not referenced: another job may insert into m_contexts while buildDocument() is
    // suspended, and a rehash would invalidate a reference.
    const PrintContext context = *known;

    const std::optional<Printout> printout =
        co_await buildDocument(job, payload, route, *printer, branch, context);
    // No name is given here, because the printer was usable and only the document's data was
    // lacking.
    if (!printout)
        co_return SkippedJob{};
    // Copies apply only to kitchen jobs with a route, and at least one is printed: a route with 0
    // copies gives 1, with 3 gives 3.
    const int copies = job.kind == PrintJobKind::kitchen && route ? int(qMax<qint64>(1, route->copies)) : 1;
    co_return RenderedJob{*printer, *printout, copies};
}

// Runs only once a usable printer is known, so an unknown kind throws at the end here only if its
// job got that far. Parameters are taken by value because the coroutine's frame must own them
// across its suspensions.
QCoro::Task<std::optional<Printout>> PrintDocumentRenderer::buildDocument(PrintJob job,
                                                                          QJsonObject payload,
                                                                          std::optional<PrintRoute> route,
                                                                          Printer printer,
                                                                          std::optional<Branch> branch,
                                                                          PrintContext context)
{
    const QString& kind = job.kind;
    if (kind == PrintJobKind::kitchen) {
        QStringList productIds;
        // An `items` value that is missing or no array yields no ids, and entries without a text
        // productId are passed over. Repeated ids do no harm, as the names end up in a hash.
        for (const QJsonValue& item : payload.value(QStringLiteral("items")).toArray()) {
            const QJsonValue id = item.toObject().value(QStringLiteral("productId"));
            if (id.isString())
                productIds.append(id.toString());
        }
        KitchenJobLookups lookups;
        auto namingProducts = translatedNames(QStringLiteral("product"), productIds, context);
        lookups.productNames = co_await std::move(namingProducts);
        auto namingWaiter = userName(payloadText(payload, QStringLiteral("userId")));
        lookups.waiterName = co_await std::move(namingWaiter);
        const ReceiptTemplateSettings settings = co_await templateOf(PrintJobKind::kitchen);
        co_return buildKitchenTicket(payload, route, settings, lookups, context);
    }
    if (kind == PrintJobKind::bill || kind == PrintJobKind::receipt)
        co_return co_await buildBill(payload, kind, branch, context);
    if (kind == PrintJobKind::test)
        co_return buildTestPage(printer, context, m_clock->nowMs());
    if (kind == PrintJobKind::accountStatement)
        co_return co_await fromSource(kind, payloadText(payload, QStringLiteral("customerId")), branch,
                                      context);
    if (kind == PrintJobKind::zReport)
        co_return co_await fromSource(kind, payloadText(payload, QStringLiteral("workPeriodId")), branch,
                                      context);
    if (kind == PrintJobKind::salesSummary)
        co_return buildSalesSummaryPrintout(payload, branch, context);
    throw StateError(QStringLiteral("Bilinmeyen yazdırma türü: ") + kind);
}

QCoro::Task<std::optional<Printout>> PrintDocumentRenderer::buildBill(QJsonObject payload,
                                                                      QString kind,
                                                                      std::optional<Branch> branch,
                                                                      PrintContext context)
{
    // A job without a ticket id is skipped before the loader is checked, the same order as in
    // fromSource().
    const std::optional<QString> ticketId = payloadText(payload, QStringLiteral("ticketId"));
    if (!ticketId)
        co_return std::nullopt;
    if (!m_tickets)
        throw StateError(QStringLiteral("Adisyon verisi okunamıyor: adisyon servisi bağlı değil"));
    const std::optional<TicketPrintData> data = co_await m_tickets(*ticketId);
    if (!data)
        co_return std::nullopt;

    BillLookups lookups;
    QStringList productIds;
    for (const TicketItem& item : data->items) {
        // Only NORMAL items have their product names looked up, and each product once, however
        // many lines of the ticket carry it.
        if (item.kind == QLatin1String("NORMAL") && !productIds.contains(item.productId))
            productIds.append(item.productId);
    }
    auto namingProducts = translatedNames(QStringLiteral("product"), productIds, context);
    lookups.productNames = co_await std::move(namingProducts);
    lookups.paymentMethods = co_await paymentMethods();
    QStringList methodIds;
    for (const PaymentMethod& method : lookups.paymentMethods)
        methodIds.append(method.id);
    auto namingMethods = translatedNames(QStringLiteral("payment_method"), methodIds, context);
    lookups.methodNames = co_await std::move(namingMethods);
    // The table's name is read afresh for each bill, with no filter on deleted rows. A ticket
    // without a table, or whose table has no row, leaves the lookup's name untouched.
    if (data->ticket.tableId) {
        SqlParams params{SqlValue(*data->ticket.tableId)};
        auto reading =
            m_database.queryValue(QStringLiteral("SELECT name FROM dining_tables WHERE id = ?"), params);
        const SqlValue name = co_await std::move(reading);
        if (!name.isNull())
            lookups.tableName = name.toText();
    }
    lookups.waiterName = co_await userName(data->ticket.waiterId);
    // The time of this rendering, so rendering the same ticket again later passes a later time.
    lookups.printedAt = m_clock->nowMs();
    const ReceiptTemplateSettings settings = co_await templateOf(kind);
    co_return buildBillOrReceipt(*data, kind, branch, settings, lookups, context);
}

// Nothing is cached here, and an id without a translation is simply absent from the result, so
// callers must expect gaps.
QCoro::Task<QHash<QString, QString>> PrintDocumentRenderer::translatedNames(QString entityType,
                                                                            QStringList ids,
                                                                            PrintContext context)
{
    if (context.isBaseLanguage() || ids.isEmpty())
        co_return QHash<QString, QString>();
    const QString locale = context.locale();
    auto read = [entityType, ids, locale](Connection& connection) {
        QHash<QString, QString> names;
        // The ids are read in parts, all filling the same hash. The type and locale are bound
        // before the ids because their placeholders come first in the statement.
        forEachInChunk(ids, [&](const QString& in, const SqlParams& idParams) {
            SqlParams params{SqlValue(entityType), SqlValue(locale)};
            params += idParams;
            const QList<ResultRow> rows = connection.query(
                QStringLiteral(
                    "SELECT entity_id, value FROM translations WHERE entity_type = ? AND locale = ? "
                    "AND field = 'name' AND deleted_at IS NULL AND entity_id IN (%1) "
                    "ORDER BY updated_at, id")
                    .arg(in),
                params);
            // Rows arrive oldest first and insert() overwrites, so the latest translation wins:
            // "Tea" updated at 100 and "Black tea" at 200 for one product give "Black tea". Equal
            // times are settled by the higher id.
            for (const ResultRow& row : rows)
                names.insert(row.at(0).toText(), row.at(1).toText());
        });
        return names;
    };
    co_return co_await m_database.run(std::move(read));
}

QCoro::Task<std::optional<QString>> PrintDocumentRenderer::userName(std::optional<QString> userId)
{
    if (!userId || userId->isEmpty())
        co_return std::nullopt;
    const QString id = *userId;
    if (const auto hit = m_userNames.constFind(id); hit != m_userNames.constEnd())
        co_return *hit;
    const quint64 generation = m_generations.value(usersTable);
    SqlParams params{SqlValue(id)};
    auto reading = m_database.queryValue(QStringLiteral("SELECT name FROM users WHERE id = ?"), params);
    const SqlValue row = co_await std::move(reading);
    // An unknown user and a stored NULL name both become none, and that answer is cached too until
    // the users table is written.
    const std::optional<QString> name = row.isNull() ? std::nullopt : std::optional<QString>(row.toText());
    keep(m_userNames, id, usersTable, generation, name);
    co_return name;
}

// Cached per kind, so bills, receipts and kitchen tickets each keep their own entry, and one
// commit to the templates table drops them all.
QCoro::Task<ReceiptTemplateSettings> PrintDocumentRenderer::templateOf(QString kind)
{
    if (const auto hit = m_templateCache.constFind(kind); hit != m_templateCache.constEnd())
        co_return *hit;
    const quint64 generation = m_generations.value(templatesTable);
    const ReceiptTemplateSettings settings = co_await m_templates.loadTemplateSettings(kind);
    keep(m_templateCache, kind, templatesTable, generation, settings);
    co_return settings;
}

QCoro::Task<QList<PaymentMethod>> PrintDocumentRenderer::paymentMethods()
{
    if (const auto hit = m_paymentMethods.constFind(QString()); hit != m_paymentMethods.constEnd())
        co_return *hit;
    const quint64 generation = m_generations.value(paymentMethodsTable);
    const QList<PaymentMethod> methods = co_await m_database.select(m_database.paymentMethods());
    keep(m_paymentMethods, QString(), paymentMethodsTable, generation, methods);
    co_return methods;
}

// renderJob() compares the document's language with this code to decide whether names need
// translating. The "tr" fallback is cached like a real row, and a commit to the languages table
// makes the next job look again.
QCoro::Task<QString> PrintDocumentRenderer::defaultDocumentLanguage()
{
    if (const auto hit = m_defaultLanguage.constFind(QString()); hit != m_defaultLanguage.constEnd())
        co_return *hit;
    const quint64 generation = m_generations.value(languagesTable);
    auto reading = m_database.queryValue(
        QStringLiteral("SELECT code FROM languages WHERE deleted_at IS NULL AND is_default = 1 LIMIT 1"));
    const SqlValue code = co_await std::move(reading);
    const QString language = code.isNull() ? QStringLiteral("tr") : code.toText();
    keep(m_defaultLanguage, QString(), languagesTable, generation, language);
    co_return language;
}
