#pragma once

// The one-step set-up of an on-screen printer, so that a branch without paper still sees its
// kitchen tickets and bills: the first printer of kind "PREVIEW" (by name, active or not) is
// taken, else one is made under `name`; every live route without a printer prints on it alone
// (keeping its events); and it becomes the bill printer when none is set. All of it is one
// transaction: a failure leaves nothing half done.
#include <QCoroTask>
#include <QString>

class PrintingRepository;

struct PreviewPrinterSetup
{
    QString printerId;
    // Routes given the printer, plus one when it became the bill printer.
    int assignments = 0;
};

[[nodiscard]] QCoro::Task<PreviewPrinterSetup> setupPreviewPrinter(PrintingRepository& printing,
                                                                   QString name);
