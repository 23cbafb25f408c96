#include "printing/PrintDocumentRenderer.h"

#include "core/errors/FormatError.h"
#include "core/errors/StateError.h"
#include "core/json/JsonDocumentReader.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "printing/BillDocument.h"
#include "printing/KitchenTicketDocument.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintTemplateStore.h"
#include "printing/PrintingRepository.h"
#include "printing/ReportDocuments.h"
#include "printing/SqlInList.h"
#include "sync/SettingsStore.h"

#include <QJsonArray>

namespace {

const QString receiptPrinterSetting = QStringLiteral("print.receipt_printer_id");

bool usesBillPrinter(const QString& kind)
{
    return kind == PrintJobKind::bill || kind == PrintJobKind::receipt ||
           kind == PrintJobKind::accountStatement || kind == PrintJobKind::zReport ||
           kind == PrintJobKind::salesSummary;
}

std::optional<QString> payloadText(const QJsonObject& payload, const QString& key)
{
    const QJsonValue value = payload.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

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
    , m_accounts([&database](QString id) { return loadAccountStatementData(database, std::move(id)); })
    , m_zReports([&database](QString id) { return loadZReportPrintData(database, std::move(id)); })
{
}

QCoro::Task<RenderOutcome> PrintDocumentRenderer::renderJob(PrintJob job)
{
    const QJsonObject payload = readJsonObject(job.payloadJson.toUtf8());

    std::optional<PrintRoute> route;
    if (job.routeId && !job.routeId->isEmpty())
        route = co_await m_printing.routeById(*job.routeId);

    std::optional<QString> printerId = job.printerId;
    if ((!printerId || printerId->isEmpty()) && route)
        printerId = route->printerId;
    if ((!printerId || printerId->isEmpty()) && usesBillPrinter(job.kind))
        printerId = co_await m_settings.getSetting(receiptPrinterSetting);
    if (!printerId || printerId->isEmpty()) {
        // A job meant for a route that is gone lost its printer with it.
        const bool routeGone = job.routeId && !job.routeId->isEmpty() && !route;
        co_return SkippedJob{routeGone ? std::optional<QString>(QStringLiteral("—")) : std::nullopt};
    }
    const std::optional<Printer> printer = co_await m_printing.printerById(*printerId);
    if (!printer)
        co_return SkippedJob{QStringLiteral("—")};
    if (!printer->isActive)
        co_return SkippedJob{printer->name};

    const QList<Branch> branches =
        co_await m_database.select(m_database.branches(), QStringLiteral("LIMIT 1"));
    const std::optional<Branch> branch =
        branches.isEmpty() ? std::nullopt : std::optional<Branch>(branches.front());
    const QString defaultLanguage = co_await defaultDocumentLanguage();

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
    locale = normalizeLanguageCode(locale);
    const PrintContext context(locale, locale == defaultLanguage);

    const std::optional<Printout> printout =
        co_await buildDocument(job, payload, route, *printer, branch, context);
    if (!printout)
        co_return SkippedJob{};
    const int copies = job.kind == PrintJobKind::kitchen && route ? int(qMax<qint64>(1, route->copies)) : 1;
    co_return RenderedJob{*printer, *printout, copies};
}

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
        for (const QJsonValue& item : payload.value(QStringLiteral("items")).toArray()) {
            const QJsonValue id = item.toObject().value(QStringLiteral("productId"));
            if (id.isString())
                productIds.append(id.toString());
        }
        KitchenJobLookups lookups;
        lookups.productNames = co_await translatedNames(QStringLiteral("product"), productIds, context);
        lookups.waiterName = co_await userName(payloadText(payload, QStringLiteral("userId")));
        const ReceiptTemplateSettings settings =
            co_await m_templates.loadTemplateSettings(PrintJobKind::kitchen);
        co_return buildKitchenTicket(payload, route, settings, lookups, context);
    }
    if (kind == PrintJobKind::bill || kind == PrintJobKind::receipt)
        co_return co_await buildBill(payload, kind, branch, context);
    if (kind == PrintJobKind::test)
        co_return buildTestPage(printer, context, m_clock->nowMs());
    if (kind == PrintJobKind::accountStatement) {
        const std::optional<QString> customerId = payloadText(payload, QStringLiteral("customerId"));
        if (!customerId)
            co_return std::nullopt;
        const std::optional<AccountStatementData> account = co_await m_accounts(*customerId);
        if (!account)
            co_return std::nullopt;
        const QList<PaymentMethod> methods = co_await m_database.select(m_database.paymentMethods());
        co_return buildAccountStatementPrintout(*account, methods, branch, context, m_clock->nowMs());
    }
    if (kind == PrintJobKind::zReport) {
        const std::optional<QString> workPeriodId = payloadText(payload, QStringLiteral("workPeriodId"));
        if (!workPeriodId)
            co_return std::nullopt;
        const std::optional<ZReportPrintData> report = co_await m_zReports(*workPeriodId);
        if (!report)
            co_return std::nullopt;
        co_return buildZReportPrintout(*report, branch, context);
    }
    if (kind == PrintJobKind::salesSummary)
        co_return buildSalesSummaryPrintout(payload, branch, context);
    throw StateError(QStringLiteral("Bilinmeyen yazdırma türü: ") + kind);
}

QCoro::Task<std::optional<Printout>> PrintDocumentRenderer::buildBill(QJsonObject payload,
                                                                      QString kind,
                                                                      std::optional<Branch> branch,
                                                                      PrintContext context)
{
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
        if (item.kind == QLatin1String("NORMAL") && !productIds.contains(item.productId))
            productIds.append(item.productId);
    }
    lookups.productNames = co_await translatedNames(QStringLiteral("product"), productIds, context);
    lookups.paymentMethods = co_await m_database.select(m_database.paymentMethods());
    QStringList methodIds;
    for (const PaymentMethod& method : lookups.paymentMethods)
        methodIds.append(method.id);
    lookups.methodNames = co_await translatedNames(QStringLiteral("payment_method"), methodIds, context);
    if (data->ticket.tableId) {
        SqlParams params{SqlValue(*data->ticket.tableId)};
        const SqlValue name = co_await m_database.queryValue(
            QStringLiteral("SELECT name FROM dining_tables WHERE id = ?"), params);
        if (!name.isNull())
            lookups.tableName = name.toText();
    }
    lookups.waiterName = co_await userName(data->ticket.waiterId);
    lookups.printedAt = m_clock->nowMs();
    const ReceiptTemplateSettings settings = co_await m_templates.loadTemplateSettings(kind);
    co_return buildBillOrReceipt(*data, kind, branch, settings, lookups, context);
}

QCoro::Task<QHash<QString, QString>> PrintDocumentRenderer::translatedNames(QString entityType,
                                                                            QStringList ids,
                                                                            PrintContext context)
{
    if (context.isBaseLanguage() || ids.isEmpty())
        co_return QHash<QString, QString>();
    const QString locale = context.locale();
    auto read = [entityType, ids, locale](Connection& connection) {
        QHash<QString, QString> names;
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
    SqlParams params{SqlValue(*userId)};
    const SqlValue name =
        co_await m_database.queryValue(QStringLiteral("SELECT name FROM users WHERE id = ?"), params);
    if (name.isNull())
        co_return std::nullopt;
    co_return name.toText();
}

QCoro::Task<QString> PrintDocumentRenderer::defaultDocumentLanguage()
{
    const SqlValue code = co_await m_database.queryValue(
        QStringLiteral("SELECT code FROM languages WHERE deleted_at IS NULL AND is_default = 1 LIMIT 1"));
    co_return code.isNull() ? QStringLiteral("tr") : code.toText();
}

QCoro::Task<std::optional<AccountStatementData>> loadAccountStatementData(AppDatabase& database,
                                                                          QString customerId)
{
    const AppDatabase* db = &database;
    auto read = [db, customerId](Connection& connection) -> std::optional<AccountStatementData> {
        SqlParams params{SqlValue(customerId)};
        std::optional<Customer> customer = connection.selectOne(
            db->customers(), QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), params);
        if (!customer)
            return std::nullopt;
        AccountStatementData account;
        account.customer = *customer;
        account.transactions = connection.select(
            db->accountTransactions(),
            QStringLiteral("WHERE customer_id = ? AND deleted_at IS NULL ORDER BY created_at, id"), params);
        QStringList ticketIds;
        for (const AccountTransaction& transaction : account.transactions) {
            if (transaction.ticketId && !ticketIds.contains(*transaction.ticketId))
                ticketIds.append(*transaction.ticketId);
        }
        forEachInChunk(ticketIds, [&](const QString& in, const SqlParams& idParams) {
            for (const ResultRow& row : connection.query(
                     QStringLiteral("SELECT id, ticket_no FROM tickets WHERE id IN (%1)").arg(in), idParams))
                account.ticketNoById.insert(row.at(0).toText(), row.at(1).toText());
        });
        return account;
    };
    co_return co_await database.run(std::move(read));
}

QCoro::Task<std::optional<ZReportPrintData>> loadZReportPrintData(AppDatabase& database, QString workPeriodId)
{
    SqlParams params{SqlValue(workPeriodId)};
    const std::optional<WorkPeriod> period =
        co_await database.selectOne(database.workPeriods(), QStringLiteral("WHERE id = ?"), params);
    if (!period || !period->totalsJson)
        co_return std::nullopt;
    co_return zReportPrintDataFromJson(readJsonObject(period->totalsJson->toUtf8()));
}
