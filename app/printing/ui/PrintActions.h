#pragma once

// The print buttons of other screens (the day page prints its Z reports itself): each stores its document for
// the bill printer, wakes the worker and says so in a 4 s notice over `context` ("No bill printer selected"
// when there is none, the refusal when the printer is missing or inactive, the error when storing failed).
#include "reports/SalesSummary.h"

#include <QCoroTask>
#include <QString>

class PrintingServices;
class QWidget;

// A bill ("BILL") or receipt ("RECEIPT"); when the bill printer has no language of its own and
// two or more are active, asks "Receipt language" first (dismissed: nothing printed). True when
// stored. Keys of the question: "receiptLanguageDialog", options "print-lang-<code>".
QCoro::Task<bool> printTicketDocument(QWidget* context,
                                      PrintingServices& printing,
                                      QString kind,
                                      QString ticketId);
QCoro::Task<void> printAccountStatement(QWidget* context, PrintingServices& printing, QString customerId);
QCoro::Task<bool> printSalesSummary(QWidget* context,
                                    PrintingServices& printing,
                                    SalesSummary summary,
                                    qint64 from,
                                    qint64 to);
