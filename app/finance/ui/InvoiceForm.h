#pragma once

// The invoice form in the side panel: an incoming (purchase) or outgoing (sale) invoice, new or
// stored. The VAT can be worked out from the amount at 1, 10 or 20 %; the total is the sum.
#include "data/tables/InvoicesTable.h"

#include <QCoroTask>

#include <optional>

struct FinanceServices;
class QWidget;

// True when saved.
// Keys: "invoiceForm", "invoice-direction", "invoice-party", "invoice-no", "invoice-tax-no",
// "invoice-date", "invoice-due", "invoice-subtotal", "invoice-vat-<rate>", "invoice-vat",
// "invoice-grand-total", "invoice-paid", "invoice-note", "invoice-error", "invoice-delete".
QCoro::Task<bool> showInvoiceForm(QWidget* context,
                                  FinanceServices& services,
                                  std::optional<Invoice> invoice);
