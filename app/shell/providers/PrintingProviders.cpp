/*
 * Builds one set of printing services per scope, joined to the ticket service their renderer reads
 * from, and gives it both to the handler of forwarded jobs and to the queue starter. The starter
 * passes the worker's failures and the preview store's changes on to `ShellEvents`. It runs or
 * stops the worker by device mode and hub token, first in `start()` and again after each mode
 * change.
 */
#include "shell/providers/PrintingProviders.h"

#include "core/config/TokenStore.h"
#include "core/logging/ErrorHooks.h"
#include "core/time/SystemClock.h"
#include "payments/ManagementPrintSources.h"
#include "data/AppDatabase.h"
#include "pos/TicketPrintDataSource.h"
#include "pos/TicketService.h"
#include "printing/QueuedPrintJobs.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/ShellEvents.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "sync/SyncWriteContext.h"

namespace {

// The services with the ticket service their bills and receipts are read through, and the sources
// of the account statements and Z reports.
struct PrintingServicesWithTickets
{
    PrintingServicesWithTickets(AppDatabase& database, SyncWriteContext& writer)
        : tickets(database, writer)
        , printing(database, writer, SystemClock::shared())
    {
        printing.renderer().setTicketLoader(ticketPrintDataLoader(tickets));
        addManagementPrintSources(printing.renderer(), database, SystemClock::shared());
    }

    // Declared before `printing`, so it is built first and destroyed last; the loader set on the
    // renderer is made from it.
    TicketService tickets;
    PrintingServices printing;
};

} // namespace

const Provider<PrintingServices> printingServicesProvider{
    "printingServicesProvider", [](ProviderContainer& container) {
        auto both = std::make_shared<PrintingServicesWithTickets>(container.read(appDatabaseProvider),
                                                                  container.read(writeContextProvider));
        // Points at the `printing` member but shares ownership of the whole pair, so whoever holds
        // the services also keeps the ticket service alive.
        return std::shared_ptr<PrintingServices>(both, &both->printing);
    }};

const Provider<PrintJobHandler> printJobHandlerProvider{
    "printJobHandlerProvider", [](ProviderContainer& container) -> std::shared_ptr<PrintJobHandler> {
        return std::make_shared<QueuedPrintJobs>(container.shared(printingServicesProvider));
    }};

const Provider<BackgroundService> printQueueStarterProvider{
    "printQueueStarterProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        return std::make_shared<PrintQueueStarter>(
            container.shared(printingServicesProvider), container.read(deviceSettingsProvider),
            container.shared(tokenStoreProvider), container.shared(shellEventsProvider));
    }};

void kickPrintQueue(PrintingServices& services) { services.runner().kick(); }

PrintQueueStarter::PrintQueueStarter(std::shared_ptr<PrintingServices> services,
                                     DeviceSettingsNotifier& device,
                                     std::shared_ptr<TokenStore> tokens,
                                     std::shared_ptr<ShellEvents> events)
    : m_services(std::move(services))
    , m_device(device)
    , m_tokens(std::move(tokens))
    , m_events(std::move(events))
{
    PrintQueueRunner& runner = m_services->runner();
    ShellEvents* shellEvents = m_events.get();
    connect(&runner, &PrintQueueRunner::printFailed, this,
            [shellEvents](const QString& printerName) { emit shellEvents->printFailed(printerName); });
    PrintPreviewStore& previews = m_services->previews();
    connect(&previews, &PrintPreviewStore::outputsChanged, this, [shellEvents, &previews] {
        // The full list of job ids goes out on each change, not a difference; an emptied store
        // sends an empty list.
        QStringList ids;
        for (const PreviewOutput& output : previews.outputs())
            ids.append(output.jobId);
        emit shellEvents->previewOutputsChanged(ids);
    });
    connect(&m_device, &DeviceSettingsNotifier::deviceModeChanged, this, [this] {
        // A mode change before `start()` must not launch the worker; `start()` reads the mode
        // current at that time.
        if (m_started)
            decide();
    });
}

// The services are shared and can outlive the starter, so the worker is stopped explicitly.
PrintQueueStarter::~PrintQueueStarter() { m_services->runner().stop(); }

void PrintQueueStarter::start()
{
    m_started = true;
    decide();
}

void PrintQueueStarter::decide()
{
    PrintQueueRunner& runner = m_services->runner();
    // The token is read again at each decision and a missing store counts as no token. A new token
    // alone triggers no decision here.
    const bool prints = devicePrints(
        m_device.settings().mode, m_tokens && m_tokens->readToken(QString::fromLatin1(TokenStore::hubToken)));
    if (!prints) {
        runner.stop();
        return;
    }
    // A mode change that leaves the device printing finds the worker started and does not start it
    // twice.
    if (!runner.isStarted())
        detachTask(runner.start());
}
