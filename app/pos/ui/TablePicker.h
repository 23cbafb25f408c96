#pragma once

// The table picker of the moves between tables: per section (in order; sections with nothing to
// offer left out) the section's tables but the excluded one, as small tiles in their status's
// colours (keys "pick-" + table name). With `occupiedOnly` only tables with an open ticket.
#include "data/tables/DiningTablesTable.h"
#include "pos/FloorPlan.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

enum class TablePickFilter
{
    any,
    occupiedOnly
};

[[nodiscard]] QCoro::Task<std::optional<DiningTable>> showTablePicker(
    QWidget* context,
    FloorInputs floor,
    std::optional<QString> excludedTableId,
    QString title,
    TablePickFilter filter = TablePickFilter::any);
