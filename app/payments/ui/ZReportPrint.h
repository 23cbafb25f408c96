#pragma once

#include <QCoroTask>
#include <QString>

class ZReportPrinter;
class QWidget;

// Asks for the Z report of a closed day on the bill printer and says how it went: "Z report sent
// to printer", or why not (no bill printer chosen, the printer missing or inactive).
// Key of the notice: "z-print".
QCoro::Task<void> printZReport(QWidget* context, ZReportPrinter& zReports, QString workPeriodId);
