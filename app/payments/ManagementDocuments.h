#pragma once

// The two management documents on the bill printer: the Z report of a closed day, from the
// figures frozen when the day was closed, and the account statement of a credit customer. Both
// use the built-in bill template and never open the drawer.
#include "data/tables/BranchesTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "payments/CustomerAccount.h"
#include "printing/PrintContext.h"
#include "printing/Printout.h"
#include "reports/ZReport.h"

#include <QList>
#include <QString>

#include <optional>

[[nodiscard]] Printout buildZReportPrintout(const ZReport& report,
                                            const std::optional<Branch>& branch,
                                            const PrintContext& context);

// "Void" / "İptal", "Complimentary" / "İkram", "Waste" / "Zayi"; any other code unchanged.
[[nodiscard]] QString correctionKindLabel(const QString& kind, const PrintContext& context);

[[nodiscard]] Printout buildAccountStatementPrintout(const CustomerAccount& account,
                                                     const QList<PaymentMethod>& methods,
                                                     const std::optional<Branch>& branch,
                                                     const PrintContext& context,
                                                     qint64 printedAt);
