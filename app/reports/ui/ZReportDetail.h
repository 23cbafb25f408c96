#pragma once

#include "reports/ZReport.h"

#include <QCoroTask>
#include <QString>

class ZReportPrinter;
class QWidget;

// The read-only side panel of a stored Z report: who opened and closed the day, the sales, the
// corrections, the channels and platforms, the payment methods and collections, the drawer with
// the counted cash and difference when counted, what arrived late from days already closed, and
// "Print Z report". Nothing is recomputed.
// Keys: "zReportDetail", "z-detail-difference", "z-detail-late", "z-detail-print".
QCoro::Task<void> showZReportDetail(QWidget* context,
                                    ZReportPrinter& zReports,
                                    QString workPeriodId,
                                    ZReport report);

// The label of a correction kind: "VOID" Void / İptal, "GIFT" Complimentary / İkram, "WASTE"
// Waste / Zayi, any other its code.
[[nodiscard]] QString adjustmentLabel(const QString& kind, bool turkish);
