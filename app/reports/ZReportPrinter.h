#pragma once

// Sends the Z report of a closed day to the bill printer: a "Z_REPORT" job naming the period.
#include "core/errors/Result.h"
#include "printing/BillPrinterRequests.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

class SettingsStore;

class ZReportPrinter
{
public:
    // The printing subsystem's request for a job on a named printer: refused for a printer that
    // is missing or inactive, else stored for the print queue; returns the job's id.
    using RequestPrint =
        std::function<QCoro::Task<Result<QString>>(QString kind, QByteArray payloadJson, QString printerId)>;

    ZReportPrinter(SettingsStore& settings, RequestPrint requestPrint);

    // The job's id; "NO_BILL_PRINTER" when the branch chose no bill printer, or the printing
    // subsystem's refusal.
    [[nodiscard]] QCoro::Task<Result<QString>> print(QString workPeriodId);

private:
    SettingsStore& m_settings;
    RequestPrint m_requestPrint;
};
