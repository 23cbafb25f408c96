#pragma once

#include "data/tables/OutboxTable.h"
#include "sync/ChangeRecord.h"

// The change an outbox row carries, as pushes and pull pages send it: its ids, op and clock,
// and `data` decoded from `payload_json`; `seq` only when asked for (pull pages carry it,
// pushes do not). A payload that is not a JSON object of plain values throws FormatError.
[[nodiscard]] ChangeRecord changeFromOutboxRow(const OutboxEntry& row, bool withSeq = false);
