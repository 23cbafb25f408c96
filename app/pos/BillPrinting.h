#pragma once

// Stores a "BILL" print job for the receipt printer (the setting "print.receipt_printer_id");
// the print queue prints it. False, storing nothing, when no receipt printer is set.
#include <QCoroTask>
#include <QString>

class AppDatabase;
class SyncWriteContext;

[[nodiscard]] QCoro::Task<bool> enqueueBillPrint(AppDatabase& database,
                                                 SyncWriteContext& writer,
                                                 QString ticketId);
