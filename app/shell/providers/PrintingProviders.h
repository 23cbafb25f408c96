#pragma once

// The printing services of one application scope: the repository, templates, renderer, preview
// store and print worker (one set per container), the queue's start on devices that print, and
// the hand-over of jobs forwarded to the main register.
#include "printing/PrintingServices.h"
#include "shell/BackgroundService.h"
#include "shell/Provider.h"
#include "shell/ProviderContainer.h"
#include "sync/PrintJobHandler.h"

#include <memory>

class DeviceSettingsNotifier;
class ShellEvents;
class TokenStore;

// Tests override it with services on their own clock and transports.
extern const Provider<PrintingServices> printingServicesProvider;

// Where the hub's "/print" route and the relay's "print" messages store forwarded jobs.
extern const Provider<PrintJobHandler> printJobHandlerProvider;

// The print worker on the main register or an unpaired device; a change of the device mode
// decides again. Its failures and preview outputs reach the shell through `ShellEvents`.
extern const Provider<BackgroundService> printQueueStarterProvider;

// Wakes the worker where it runs; nothing elsewhere. Every code that stores a job outside the
// printing services calls it (a commit that writes `print_jobs` wakes it too).
void kickPrintQueue(PrintingServices& services);

// The starter's decision, apart from the container.
class PrintQueueStarter final : public QObject, public BackgroundService
{
    Q_OBJECT
public:
    PrintQueueStarter(std::shared_ptr<PrintingServices> services,
                      DeviceSettingsNotifier& device,
                      std::shared_ptr<TokenStore> tokens,
                      std::shared_ptr<ShellEvents> events);
    ~PrintQueueStarter() override;

    void start() override;

private:
    void decide();

    std::shared_ptr<PrintingServices> m_services;
    DeviceSettingsNotifier& m_device;
    std::shared_ptr<TokenStore> m_tokens;
    std::shared_ptr<ShellEvents> m_events;
    bool m_started = false;
};
