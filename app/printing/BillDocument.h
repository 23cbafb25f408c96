#pragma once

// The two customer documents of a ticket: the bill ("BILL", before payment) and the receipt
// ("RECEIPT", after a payment), built at print time from the ticket's current state, so a bill
// printed twice shows the latest lines, discounts and payments.
#include "data/tables/BranchesTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "printing/PrintContext.h"
#include "printing/Printout.h"
#include "printing/ReceiptTemplateSettings.h"
#include "printing/TicketPrintData.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the renderer looked up for a bill or receipt.
struct BillLookups
{
    QList<PaymentMethod> paymentMethods;  // every row, deleted and inactive included
    QHash<QString, QString> productNames; // translated, by product id (empty in the default language)
    QHash<QString, QString> methodNames;  // translated, by method id
    std::optional<QString> tableName;     // of the ticket's table, also when deleted
    std::optional<QString> waiterName;
    qint64 printedAt = 0; // the moment of printing, shown as the date
};

// `kind` "BILL" or "RECEIPT".
[[nodiscard]] Printout buildBillOrReceipt(const TicketPrintData& data,
                                          const QString& kind,
                                          const std::optional<Branch>& branch,
                                          const ReceiptTemplateSettings& settings,
                                          const BillLookups& lookups,
                                          const PrintContext& context);

// "KDV %10" / "VAT 10%"; 150 basis points read 1.5.
[[nodiscard]] QString vatRateLabel(int basisPoints, const PrintContext& context);
