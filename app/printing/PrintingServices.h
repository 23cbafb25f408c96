#pragma once

// The printing subsystem of one database and write context, made once per provider container:
// the repository, the template store, the document renderer, the preview store and the worker,
// wired together. The print requests of other subsystems go through it, so each stored job wakes
// the worker at once where this device prints.
#include "core/enums/DeviceMode.h"
#include "core/errors/Result.h"
#include "core/time/Clock.h"
#include "printing/PreviewOutput.h"
#include "printing/PrintDocumentRenderer.h"
#include "printing/PrintQueueRunner.h"
#include "printing/PrintTemplateStore.h"
#include "printing/PrintingRepository.h"
#include "sync/SettingsStore.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;
class SyncWriteContext;

class PrintingServices
{
public:
    PrintingServices(AppDatabase& database,
                     SyncWriteContext& writer,
                     std::shared_ptr<const Clock> clock,
                     PrintQueueRunner::TransportFactory transports = PrintQueueRunner::defaultTransports());
    ~PrintingServices();

    [[nodiscard]] PrintingRepository& repository() { return m_parts->repository; }
    [[nodiscard]] SettingsStore& settings() { return m_parts->settings; }
    [[nodiscard]] PrintTemplateStore& templates() { return m_parts->templates; }
    [[nodiscard]] PrintDocumentRenderer& renderer() { return m_parts->renderer; }
    [[nodiscard]] PrintPreviewStore& previews() { return m_previews; }
    [[nodiscard]] PrintQueueRunner& runner() { return *m_runner; }

    // Stores a job exactly as asked (the hub's print route and relay messages: a forwarded job
    // keeps its id and is stored once) and wakes the worker.
    QCoro::Task<QString> enqueuePrintJob(QString kind,
                                         QByteArray payloadJson = QByteArrayLiteral("{}"),
                                         std::optional<QString> printerId = std::nullopt,
                                         std::optional<QString> routeId = std::nullopt,
                                         std::optional<QString> jobId = std::nullopt);
    // The hub's print route and relay messages: a job forwarded by a device that does not print.
    // Throws FormatError for a record of the wrong shape, storing nothing.
    QCoro::Task<QString> enqueueForwardedPrintJob(QJsonObject forwarded);
    // A print asked for on this device: refused with "PRINTER_UNAVAILABLE" when the named printer
    // is missing or inactive, so no screen reports a print that will never come; otherwise
    // stored and the worker woken.
    QCoro::Task<Result<QString>> requestPrint(QString kind,
                                              QByteArray payloadJson,
                                              QString printerId,
                                              std::optional<QString> routeId = std::nullopt);

private:
    // What a render reads through, shared with the worker's passes and with the requests below:
    // one still waiting for the database when this object goes keeps them until it ends.
    struct Parts
    {
        Parts(AppDatabase& database, SyncWriteContext& writer, const std::shared_ptr<const Clock>& clock);

        SettingsStore settings;
        PrintingRepository repository;
        PrintTemplateStore templates;
        PrintDocumentRenderer renderer;
    };

    // Stores a job through `parts` and wakes `runner` if it is still there.
    static QCoro::Task<QString> storeAndKick(std::shared_ptr<Parts> parts,
                                             QPointer<PrintQueueRunner> runner,
                                             QString kind,
                                             QByteArray payloadJson,
                                             std::optional<QString> printerId,
                                             std::optional<QString> routeId,
                                             std::optional<QString> jobId);

    std::shared_ptr<Parts> m_parts;
    PrintPreviewStore m_previews;
    std::unique_ptr<PrintQueueRunner> m_runner;
};

// Whether this device works its print queue: every device but a paired extra register or waiter
// device (mode set, not the main register, with a hub token).
[[nodiscard]] bool devicePrints(std::optional<DeviceMode> mode, bool hasHubToken);

// The refusal of a print for a printer that is missing or inactive.
[[nodiscard]] UserError printerUnavailableError();
