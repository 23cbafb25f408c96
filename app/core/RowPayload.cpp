#include "core/RowPayload.h"

#include <QStringList>

ValueMap encodeRowPayload(const TableDefinition& table, const ResultRow& row)
{
    const detail::TableSpec& spec = table.spec();
    ValueMap payload;
    const bool sameOrder = row.size() == spec.columnCount && row.columnNames() == spec.sqlNames;
    for (int i = 0; i < spec.columnCount; ++i) {
        SqlValue value = sameOrder ? row.at(i) : row.value(spec.sqlNames[i]);
        if (spec.columns[i].sqlType == SqlType::Boolean && value.kind() == SqlValue::Kind::Integer)
            value = SqlValue(value.integer() != 0);
        payload.append(spec.sqlNames[i], std::move(value));
    }
    return payload;
}

QString quotedColumnList(const TableDefinition& table)
{
    return table.spec().quotedNames.join(QStringLiteral(", "));
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
