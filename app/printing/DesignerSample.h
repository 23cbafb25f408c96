#pragma once

// The sample printout the receipt designer shows beside the template being edited: a fixed
// kitchen ticket, bill or receipt with three items, in the screen's language, laid out for the
// chosen preview paper exactly as a printer would get it.
#include "data/tables/BranchesTable.h"
#include "printing/PreviewOutput.h"
#include "printing/Printout.h"
#include "printing/ReceiptEnums.h"
#include "printing/ReceiptTemplateSettings.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class AppDatabase;

// The sample document itself, before layout.
[[nodiscard]] Printout designerSamplePrintout(const QString& kind,
                                              const ReceiptTemplateSettings& settings,
                                              const std::optional<Branch>& branch,
                                              const QString& locale,
                                              qint64 now);

// `kind` "KITCHEN", "BILL" or "RECEIPT"; `locale` "tr" or "en"; `now` the time shown (epoch ms).
// The branch gives the business name, address and tax line; without one (or without an address
// or tax number) sample texts stand in.
[[nodiscard]] PreviewOutput designerSampleOutput(const QString& kind,
                                                 const ReceiptTemplateSettings& settings,
                                                 PaperWidth paper,
                                                 const std::optional<Branch>& branch,
                                                 const QString& locale,
                                                 qint64 now);

// The branch whose name and address the sample shows (the first branch row), on the worker.
QCoro::Task<std::optional<Branch>> loadDesignerBranch(AppDatabase& database);
