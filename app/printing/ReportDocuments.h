#pragma once

// The printed sales summary of a date range (from a "SALES_SUMMARY" payload) and the test page
// of a printer. Both use the built-in bill template, never a stored one, and never open the
// drawer.
#include "data/tables/BranchesTable.h"
#include "data/tables/PrintersTable.h"
#include "printing/PrintContext.h"
#include "printing/PrintDocument.h"
#include "printing/Printout.h"
#include "printing/ReceiptEnums.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Every number may be any JSON number (its integer part is used) and a missing one counts 0; a
// product entry without a quantity, or a value of the wrong JSON type, throws FormatError.
[[nodiscard]] Printout buildSalesSummaryPrintout(const QJsonObject& payload,
                                                 const std::optional<Branch>& branch,
                                                 const PrintContext& context);

// Name, connection and address, paper, code page and date rows, the Turkish sample line and a
// ruler as wide as the paper's characters per line.
[[nodiscard]] Printout buildTestPage(const Printer& printer, const PrintContext& context, qint64 nowMs);
[[nodiscard]] Printout layoutTestPage(const QList<LabelValue>& rows,
                                      PaperWidth paper,
                                      const QString& sampleLine,
                                      const QString& title);
// ....+....1....+....2 ...: position j shows the last digit of j ÷ 10 at multiples of 10, "+" at
// other multiples of 5, "." elsewhere.
[[nodiscard]] QString testPageRuler(PaperWidth paper);

// "Dine-in" / "Masa", "Takeaway" / "Gel-al", "Delivery" / "Paket servis", "Online", by the
// channel's JSON key ("dineIn", "takeaway", "delivery", "online").
[[nodiscard]] QString salesChannelLabel(const QString& channelKey, const PrintContext& context);
inline const QStringList salesChannelKeys{QStringLiteral("dineIn"), QStringLiteral("takeaway"),
                                          QStringLiteral("delivery"), QStringLiteral("online")};
