#include "core/RowPayload.h"

#include <QStringList>

ValueMap encodeRowPayload(const TableDefinition& table, const ResultRow& row)
{
    const detail::TableLayout& layout = table.layout();
    ValueMap payload;
    const bool sameOrder = row.size() == layout.columnCount && row.columnNames() == layout.sqlNames;
    for (int i = 0; i < layout.columnCount; ++i) {
        SqlValue value = sameOrder ? row.at(i) : row.value(layout.sqlNames[i]);
        if (layout.columns[i].sqlType == SqlType::Boolean && value.kind() == SqlValue::Kind::Integer)
            value = SqlValue(value.integer() != 0);
        payload.append(layout.sqlNames[i], std::move(value));
    }
    return payload;
}

QString quotedColumnList(const TableDefinition& table)
{
    return table.layout().quotedNames.join(QStringLiteral(", "));
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
