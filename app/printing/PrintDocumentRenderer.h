#pragma once

// Turns one stored print job into its printer, printout and copies: decides the printer (the
// job's, its route's, or for the bill printer's documents the setting
// "print.receipt_printer_id"), the document's language (the payload's choice, the printer's, the
// branch's, else Turkish) and the builder of the job's kind. Ticket data comes from the ticket
// service's loader; the documents of records that the subsystems above printing own (account
// statements, Z reports) come from the sources those subsystems set.
#include "core/time/Clock.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/PrintRoutesTable.h"
#include "printing/PrintContext.h"
#include "printing/PrintRenderOutcome.h"
#include "printing/Printout.h"
#include "printing/ReceiptTemplateSettings.h"
#include "printing/TicketPrintData.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class PrintTemplateStore;
class PrintingRepository;
class SettingsStore;

// The printout of one record (a customer's account, a work period's Z report) by the id its job
// names; none when there is no such record, and the job is skipped.
using PrintDocumentSource = std::function<QCoro::Task<std::optional<Printout>>(QString recordId,
                                                                               std::optional<Branch> branch,
                                                                               PrintContext context)>;

class PrintDocumentRenderer final : public PrintJobRenderer
{
public:
    // Without a ticket loader, bills and receipts fail with a clear error; so do account statements
    // and Z reports without their source.
    PrintDocumentRenderer(AppDatabase& database,
                          PrintingRepository& printing,
                          PrintTemplateStore& templates,
                          SettingsStore& settings,
                          std::shared_ptr<const Clock> clock,
                          TicketPrintDataLoader tickets = {});

    void setTicketLoader(TicketPrintDataLoader tickets) { m_tickets = std::move(tickets); }
    // The source of a job kind's documents: "ACCOUNT_STATEMENT" by the payload's "customerId",
    // "Z_REPORT" by its "workPeriodId".
    void setDocumentSource(const QString& kind, PrintDocumentSource source);

    // Skipped without a usable printer or without the document's data; throws for a payload that
    // is no JSON object, a "locale" that is no text, an unknown kind ("Bilinmeyen yazdırma türü: "
    // + kind) and any error of a builder or the database.
    QCoro::Task<RenderOutcome> renderJob(PrintJob job) override;

    // The names of `ids` in the context's language, for "product" or "payment_method"; empty in
    // the default language, whose names are printed as stored.
    QCoro::Task<QHash<QString, QString>> translatedNames(QString entityType,
                                                         QStringList ids,
                                                         PrintContext context);
    // The name of a user row, deleted users included; none for none or an unknown id.
    QCoro::Task<std::optional<QString>> userName(std::optional<QString> userId);
    // The code of the live default language, "tr" without one.
    QCoro::Task<QString> defaultDocumentLanguage();
    // The template of a document kind (the stored one, else the kind's defaults).
    QCoro::Task<ReceiptTemplateSettings> templateOf(QString kind);
    // Every payment method row, deleted and inactive ones included.
    QCoro::Task<QList<PaymentMethod>> paymentMethods();

private:
    QCoro::Task<std::optional<Printout>> buildDocument(PrintJob job,
                                                       QJsonObject payload,
                                                       std::optional<PrintRoute> route,
                                                       Printer printer,
                                                       std::optional<Branch> branch,
                                                       PrintContext context);
    // The printout of the record a source builds; none without a record id.
    QCoro::Task<std::optional<Printout>> fromSource(QString kind,
                                                    std::optional<QString> recordId,
                                                    std::optional<Branch> branch,
                                                    PrintContext context);
    QCoro::Task<std::optional<Printout>> buildBill(QJsonObject payload,
                                                   QString kind,
                                                   std::optional<Branch> branch,
                                                   PrintContext context);

    // Rows read for nearly every job are kept until a commit writes their table (a local write or
    // a change applied from another device), so a busy queue does not read them once per job.
    template <typename T>
    void keep(QHash<QString, T>& slot,
              const QString& key,
              const QString& table,
              quint64 generation,
              const T& value);
    void forget(const QSet<QString>& tables);

    AppDatabase& m_database;
    PrintingRepository& m_printing;
    PrintTemplateStore& m_templates;
    SettingsStore& m_settings;
    std::shared_ptr<const Clock> m_clock;
    TicketPrintDataLoader m_tickets;
    QHash<QString, PrintDocumentSource> m_sources; // by job kind
    std::unique_ptr<QObject> m_cacheGuard;         // ends the cache's subscription with the renderer
    QHash<QString, quint64> m_generations;         // per table, raised by every commit that writes it
    QHash<QString, std::optional<Printer>> m_printers;
    QHash<QString, std::optional<PrintRoute>> m_routes;
    QHash<QString, std::optional<Branch>> m_branch;
    QHash<QString, QString> m_defaultLanguage;
    QHash<QString, std::optional<QString>> m_billPrinter;
    QHash<QString, ReceiptTemplateSettings> m_templateCache;
    QHash<QString, QList<PaymentMethod>> m_paymentMethods;
    QHash<QString, std::optional<QString>> m_userNames;
    QHash<QString, PrintContext> m_contexts;
};
