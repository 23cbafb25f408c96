#pragma once

// The main register's hand-over of print jobs forwarded by other devices (the hub's "/print"
// and the relay's "print" messages): each job is stored once under the forwarding device's id and
// the worker is woken, so it comes out of this device's printers.
#include "sync/PrintJobHandler.h"

#include <memory>

class PrintingServices;

class QueuedPrintJobs final : public PrintJobHandler
{
public:
    explicit QueuedPrintJobs(std::shared_ptr<PrintingServices> services)
        : m_services(std::move(services))
    {
    }

    QCoro::Task<void> enqueuePrintJob(QString kind,
                                      QJsonObject payload,
                                      std::optional<QString> routeId,
                                      std::optional<QString> printerId,
                                      std::optional<QString> jobId) override;

private:
    std::shared_ptr<PrintingServices> m_services;
};
