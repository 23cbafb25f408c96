/*
 * Wires the Z report printer to the print queue and names the export folder. A report's print
 * request first looks up its printer, then stores a job through a printing repository of its own,
 * made here on the scope's database and write context.
 */
#include "shell/providers/ReportsProviders.h"

#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "printing/PrintingRepository.h"
#include "reports/ReportFiles.h"
#include "reports/ZReportPrinter.h"
#include "shell/RootProviders.h"
#include "shell/providers/SyncProviders.h"
#include "sync/SettingsStore.h"
#include "sync/SyncWriteContext.h"

namespace {

// The printing services' refusal for a printer that is missing or inactive.
UserError printerUnavailable()
{
    return {QStringLiteral("PRINTER_UNAVAILABLE"), QStringLiteral("Yazıcı bulunamadı veya pasif"),
            QStringLiteral("The printer is missing or inactive")};
}

// The print queue's own request: a job only for a printer that exists and is active.
QCoro::Task<Result<QString>> requestPrint(std::shared_ptr<PrintingRepository> printing,
                                          QString kind,
                                          QByteArray payloadJson,
                                          QString printerId)
{
    // The arguments are taken by value because the coroutine suspends here; its frame keeps them
    // and the repository alive until the job is stored.
    const std::optional<Printer> printer = co_await printing->printerById(printerId);
    // An unknown id and an inactive printer end alike, with an error and no job stored.
    if (!printer || !printer->isActive)
        co_return printerUnavailable();
    QCoro::Task<QString> storing = printing->enqueuePrintJob(
        std::move(kind), std::move(printerId), std::nullopt, std::nullopt, std::move(payloadJson));
    co_return co_await std::move(storing);
}

} // namespace

const Provider<ZReportPrinter> zReportPrinterProvider{
    "zReportPrinterProvider", [](ProviderContainer& container) {
        // The callback below holds this repository by shared pointer, so it lives as long as the
        // printer that calls it.
        auto printing = std::make_shared<PrintingRepository>(
            container.read(appDatabaseProvider), container.read(writeContextProvider), SystemClock::shared());
        return std::make_shared<ZReportPrinter>(
            container.read(settingsStoreProvider),
            [printing](QString kind, QByteArray payloadJson, QString printerId) {
                return requestPrint(printing, std::move(kind), std::move(payloadJson), std::move(printerId));
            });
    }};

const Provider<ReportsFolder> reportsFolderProvider{"reportsFolderProvider", [](ProviderContainer&) {
                                                        // `ReportsFolder` is an aggregate, so it is filled
                                                        // with braces first and then moved into the shared
                                                        // object.
                                                        return std::make_shared<ReportsFolder>(
                                                            ReportsFolder{defaultReportsFolder()});
                                                    }};
