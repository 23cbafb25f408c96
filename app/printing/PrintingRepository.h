#pragma once

// The data access of printing: the device's local print-job queue, and the replicated printers,
// print routes, route settings and category links. Jobs are local rows changed by plain SQL;
// everything else goes through the write path so that every device of the branch routes alike.
#include "core/time/Clock.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/PrintJobsTable.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/PrintersTable.h"
#include "printing/PrintRouteSettings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class Connection;
class LiveQuery;
class QObject;
class SyncWriteContext;

class PrintingRepository
{
public:
    PrintingRepository(AppDatabase& database, SyncWriteContext& writer, std::shared_ptr<const Clock> clock);

    [[nodiscard]] AppDatabase& database() const { return m_database; }
    [[nodiscard]] SyncWriteContext& writer() const { return m_writer; }
    [[nodiscard]] qint64 nowMs() const { return m_clock->nowMs(); }

    // --- Jobs ---

    // Stores one PENDING job (INSERT OR IGNORE) and returns its id: the given one, else a new
    // one. A job whose id exists already is left as it is, so a job forwarded twice prints once.
    // `payloadJson` is the text of a JSON object.
    QCoro::Task<QString> enqueuePrintJob(QString kind,
                                         std::optional<QString> printerId,
                                         std::optional<QString> id = std::nullopt,
                                         std::optional<QString> routeId = std::nullopt,
                                         QByteArray payloadJson = QByteArrayLiteral("{}"));
    // The same inside a transaction on the worker, with the given status (PENDING by default);
    // returns the row as stored.
    static PrintJob insertPrintJob(Connection& connection,
                                   const AppDatabase& database,
                                   const QString& kind,
                                   const std::optional<QString>& printerId,
                                   const std::optional<QString>& id,
                                   const std::optional<QString>& routeId,
                                   const QByteArray& payloadJson,
                                   qint64 now,
                                   const QString& status = QStringLiteral("PENDING"));
    // Sets the status, the attempts only when given, `last_error` to the given text or NULL,
    // and `updated_at` to now.
    QCoro::Task<void> updateJobStatus(QString id,
                                      QString status,
                                      std::optional<int> attempts = std::nullopt,
                                      std::optional<QString> lastError = std::nullopt);
    // Several status changes in order, in one transaction, each with its own `updated_at`.
    struct JobStatusChange
    {
        QString id;
        QString status;
        std::optional<int> attempts;
        std::optional<QString> lastError;
        qint64 at = 0;
    };
    QCoro::Task<void> updateJobStatuses(QList<JobStatusChange> changes);
    // Puts PRINTING jobs back to PENDING (attempts kept, `updated_at` now) in one transaction:
    // the listed ones, or every one when none are listed, except those in `busy` (jobs this
    // device's worker is printing). A job that has moved on from PRINTING stays as it is.
    QCoro::Task<void> requeuePrintingJobs(std::optional<QStringList> only, QSet<QString> busy);
    // The jobs with that status, oldest `created_at` first.
    QCoro::Task<QList<PrintJob>> jobsWithStatus(QString status);
    QCoro::Task<std::optional<PrintJob>> jobById(QString id);
    // Back to PENDING with attempts 0 and no error.
    QCoro::Task<void> retryJob(QString id);
    // Deletes the DONE and SKIPPED jobs; returns how many.
    QCoro::Task<int> clearFinished();

    // --- Printers and routes ---

    // The live row with that id, or none (inactive printers are returned: callers check).
    QCoro::Task<std::optional<Printer>> printerById(QString id);
    QCoro::Task<std::optional<PrintRoute>> routeById(QString id);

    // Live printers (routes) by name in byte order, again after every change of their table.
    // The live query is a child of `receiver`.
    LiveQuery* watchPrinters(QObject* receiver, std::function<void(const QList<Printer>&)> onResult);
    LiveQuery* watchRoutes(QObject* receiver, std::function<void(const QList<PrintRoute>&)> onResult);
    QCoro::Task<QList<Printer>> listPrinters();
    QCoro::Task<QList<PrintRoute>> listRoutes();
    // The settings of every live route, again whenever routes or settings change.
    LiveQuery* watchRouteSettings(QObject* receiver,
                                  std::function<void(const QHash<QString, PrintRouteSettings>&)> onResult);
    // Route id -> the live categories whose default route it is (routes without any left out).
    LiveQuery* watchRouteCategories(QObject* receiver,
                                    std::function<void(const QHash<QString, QSet<QString>>&)> onResult);
    // The bill printer setting: its value, none when missing or empty.
    LiveQuery* watchReceiptPrinterId(QObject* receiver,
                                     std::function<void(const std::optional<QString>&)> onResult);
    // The first live branch row (the receipt designer's sample business), or none.
    LiveQuery* watchCurrentBranch(QObject* receiver,
                                  std::function<void(const std::optional<Branch>&)> onResult);
    // The 8 newest jobs of every status.
    LiveQuery* watchRecentJobs(QObject* receiver, std::function<void(const QList<PrintJob>&)> onResult);

    // Writes the present columns under `id` (a new printer when none or no such row); returns the id.
    QCoro::Task<QString> savePrinter(PrintersCompanion changes, std::optional<QString> id = std::nullopt);
    // In one transaction: takes the printer out of every route's printer list (moving each such
    // route's printer_id to the first one left), clears the bill printer setting when it names
    // the printer, and deletes the printer.
    QCoro::Task<void> deletePrinter(QString id);
    // In one transaction: the route (name trimmed, printer_id the first of the list, copies
    // brought into 1..9), its settings when printers or events are given (events default to
    // created and updated orders), and the categories chosen for it (others leave it). Returns
    // the route id.
    QCoro::Task<QString> saveRoute(QSet<QString> categoryIds,
                                   std::optional<QString> routeId,
                                   QString name,
                                   int copies = 1,
                                   std::optional<QStringList> printers = std::nullopt,
                                   std::optional<QStringList> events = std::nullopt);
    // Writes the route's settings row, inside the caller's transaction on the worker.
    void savePrintRoute(Connection& connection,
                        const QString& routeId,
                        const PrintRouteSettings& settings) const;
    QCoro::Task<QHash<QString, PrintRouteSettings>> loadAllRouteSettings();
    // In one transaction: takes the route off its categories, deletes its product links and
    // the route; its settings row stays.
    QCoro::Task<void> deleteRoute(QString routeId);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    std::shared_ptr<const Clock> m_clock;
};
