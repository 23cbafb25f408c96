#pragma once

// The common base of every table definition: the table's SQL name, columns, key, creation text
// and integrity check, read from the layout that the table's declaration produced. Copies made by
// `createAlias` ("excluded") qualify their columns by the alias.
#include "data/ColumnDefinition.h"
#include "data/PresentValues.h"
#include "data/TableLayout.h"
#include "data/ValueMap.h"
#include "data/VerificationResult.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class TableDefinition
{
public:
    virtual ~TableDefinition();

    [[nodiscard]] const QString& actualTableName() const { return m_layout->sqlName; }
    [[nodiscard]] const QString& effectiveName() const
    {
        return m_alias.isEmpty() ? m_layout->sqlName : m_alias;
    }
    [[nodiscard]] const QString& alias() const { return m_alias; }
    [[nodiscard]] bool isReplicated() const { return m_layout->replicated; }

    // The column objects in declaration order (the envelope first in replicated tables).
    [[nodiscard]] QList<ColumnDefinition> columns() const;
    // Built on the first call and kept.
    [[nodiscard]] const QHash<QString, ColumnDefinition>& columnsByName() const;
    // The one key column.
    [[nodiscard]] QList<ColumnDefinition> primaryKey() const;

    // CREATE TABLE IF NOT EXISTS "name" (...); under the effective name.
    [[nodiscard]] QString createTableStatement() const;
    // The text that CREATE TABLE uses for one column; empty for an unknown column.
    [[nodiscard]] QString columnDefinitionText(QStringView column) const;

    // Refusals of writing `values` (a map from SQL column name to value); see the table rules:
    // a present NULL in a NOT NULL column, and on insert a missing required column.
    [[nodiscard]] VerificationResult validateIntegrity(const ValueMap& values,
                                                       bool isInserting = false) const;
    [[nodiscard]] VerificationResult validatePresent(const PresentValues& values, bool isInserting) const;

    [[nodiscard]] const TableLayout& layout() const { return *m_layout; }

    // Equal: the same table class under the same effective name.
    bool operator==(const TableDefinition& other) const
    {
        return m_layout == other.m_layout && effectiveName() == other.effectiveName();
    }

protected:
    TableDefinition(const TableLayout& layout, QString alias);
    TableDefinition(const TableDefinition&) = default;
    TableDefinition& operator=(const TableDefinition&) = default;

private:
    struct ColumnsByName;

    const TableLayout* m_layout;
    QString m_alias;
    std::shared_ptr<ColumnsByName> m_byName;
};

size_t qHash(const TableDefinition& table, size_t seed = 0) noexcept;

namespace dataDetail {
// The present values of a column map in column order; a name that is no column of the table
// fails with a DbError, so that no outside name ever reaches the SQL text.
PresentValues presentFromMap(const TableLayout& layout, const ValueMap& values);
} // namespace dataDetail
