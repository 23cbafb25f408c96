#pragma once

#include "data/tables/PrintersTable.h"
#include "printing/ui/PrintingScreenServices.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

class FormDropDown;

// The printer of bills and receipts, chosen for the whole branch (the setting
// "print.receipt_printer_id"); a setting that names no listed printer shows "Not selected".
// Keys: "receiptPrinterCard", the drop-down "receipt-printer".
class ReceiptPrinterCard final : public QFrame
{
    Q_OBJECT

public:
    explicit ReceiptPrinterCard(PrintingScreenServices services, QWidget* parent = nullptr);

private:
    void showChoice();

    PrintingScreenServices m_services;
    FormDropDown* m_choice;
    QList<Printer> m_printers;
    std::optional<QString> m_chosen;
};
