#pragma once

#include "data/tables/PrintersTable.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

class FormDropDown;
class ProviderContainer;

// The printer of bills and receipts, chosen for the whole branch (the setting
// "print.receipt_printer_id"); a setting that names no listed printer shows "Not selected".
// Keys: "receiptPrinterCard", the drop-down "receipt-printer".
class ReceiptPrinterCard final : public QFrame
{
    Q_OBJECT

public:
    explicit ReceiptPrinterCard(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showChoice();

    ProviderContainer& m_container;
    FormDropDown* m_choice;
    QList<Printer> m_printers;
    std::optional<QString> m_chosen;
};
