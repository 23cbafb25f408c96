/*
 * Builds the SQL condition and parameters by which summaries pick their rows, so a query using
 * countedCondition() must bind rangeParams() first. The marks travel as one JSON object that
 * json_each() unpacks, and clocks compare as plain text, which works because their digits have a
 * fixed width.
 */
#include "reports/SummaryRange.h"

#include "data/JsonText.h"

namespace {

// "000001700000000-00042-": 15 digits of time, 5 of counter, two dashes.
constexpr int clockNodeOffset = 22;

} // namespace

QString clockNode(const QString& hlc) { return hlc.mid(clockNodeOffset); }

void mergeMarks(ReceivedMarks& into, const ReceivedMarks& from)
{
    for (auto it = from.constBegin(); it != from.constEnd(); ++it) {
        // A new node starts with an empty mark, which any non-empty clock exceeds.
        QString& mark = into[it.key()];
        if (it.value() > mark)
            mark = it.value();
    }
}

QByteArray marksToJson(const ReceivedMarks& marks)
{
    QByteArray json("{");
    for (auto it = marks.constBegin(); it != marks.constEnd(); ++it) {
        if (it != marks.constBegin())
            json.append(',');
        appendJsonString(json, it.key());
        json.append(':');
        appendJsonString(json, it.value());
    }
    json.append('}');
    return json;
}

QString countedCondition(QStringView timeColumn, QStringView hlcColumn)
{
    const QString t = timeColumn.toString();
    const QString h = hlcColumn.toString();
    // substr() counts from 1, so position 23 is where mid(22) starts. A node without a mark
    // compares against ''.
    return QStringLiteral("((%1 >= ?1 AND %1 < ?2) OR (?3 IS NOT NULL AND %1 < ?1 AND %2 > COALESCE("
                          "(SELECT value FROM json_each(?3) WHERE key = substr(%2, %3)), '')))")
        .arg(t, h)
        .arg(clockNodeOffset + 1);
}

QString countedCondition(const SummaryRange& range, QStringView timeColumn, QStringView hlcColumn)
{
    if (range.lateAfter)
        return countedCondition(timeColumn, hlcColumn);
    return QStringLiteral("(%1 >= ?1 AND %1 < ?2 AND ?3 IS NULL)").arg(timeColumn);
}

QString lateExpression(QStringView timeColumn) { return QStringLiteral("(%1 < ?1)").arg(timeColumn); }

QList<SqlValue> rangeParams(const SummaryRange& range)
{
    // An empty map binds "{}", not null, so late rows of every node then count.
    return {range.from, range.to,
            range.lateAfter ? SqlValue(QString::fromUtf8(marksToJson(*range.lateAfter))) : SqlValue()};
}
