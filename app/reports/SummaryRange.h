#pragma once

// Which rows a summary counts. A day is cut by time: the rows stamped in [from, to). A row
// stamped inside an earlier day that reached this register only after that day was closed (a
// device that was offline) would then fall in no day at all; a close therefore also counts the
// rows stamped before `from` that arrived since the previous close.
//
// Arrival is read from the rows' clocks: each device's rows reach the main register in the order
// the device wrote them, and every row carries the clock of the device that wrote it. So a close
// stores, per clock node, the newest clock among the rows it counted ("received marks"); a row of
// that node with a newer clock had not arrived yet. Rows of a node without a mark are all new.
#include "data/SqlValue.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>

// Clock node (the device that wrote a row) -> the newest clock text counted of it.
using ReceivedMarks = QMap<QString, QString>;

struct SummaryRange
{
    qint64 from = 0; // inclusive
    qint64 to = 0;   // exclusive
    // With marks: also the rows stamped before `from` whose clock is newer than their node's mark.
    std::optional<ReceivedMarks> lateAfter;
};

// The node part of a clock text ("000001700000000-00042-<node>").
[[nodiscard]] QString clockNode(const QString& hlc);
// Keeps the newer clock of each node.
void mergeMarks(ReceivedMarks& into, const ReceivedMarks& from);
[[nodiscard]] QByteArray marksToJson(const ReceivedMarks& marks);

// The SQL condition that a row's time column `timeColumn` (and its `hlc`) meets when the range
// counts it. It reads the parameters ?1 (from), ?2 (to) and ?3 (the marks as JSON, or null), the
// first three of rangeParams().
[[nodiscard]] QString countedCondition(QStringView timeColumn, QStringView hlcColumn = u"hlc");
// The same condition for `range`: without marks, the plain time range (still reading ?3), which
// an index on the time column serves; with marks, countedCondition().
[[nodiscard]] QString countedCondition(const SummaryRange& range,
                                       QStringView timeColumn,
                                       QStringView hlcColumn = u"hlc");
// 1 for a counted row stamped before `from` (a late one), else 0; same parameters.
[[nodiscard]] QString lateExpression(QStringView timeColumn);
[[nodiscard]] QList<SqlValue> rangeParams(const SummaryRange& range);
