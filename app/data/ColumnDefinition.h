#pragma once

// The column object of a table definition: what the schema declares for one column.
#include "data/SqlValue.h"

#include <QString>

#include <optional>

enum class SqlType
{
    Text,
    Integer,
    Boolean,
    Real
};

struct ColumnDefinition
{
    QString name;      // SQL name, lower snake case
    QString fieldName; // lower camel case field of rows, change sets and JSON forms
    QString ownerName; // the table's alias when it has one, else its SQL name
    bool nullable = false;
    SqlType sqlType = SqlType::Text;
    std::optional<SqlValue> defaultValue;
    QString constraintText; // the CHECK of a boolean column, or "PRIMARY KEY AUTOINCREMENT"
    bool autoIncrement = false;

    // Required on insert: NOT NULL, no default, not auto-incremented.
    [[nodiscard]] bool requiredOnInsert() const { return !nullable && !defaultValue && !autoIncrement; }
    // Whether `value` can be stored here as declared, without SQLite converting it: a text without
    // lone surrogates in a text column, an integer in an integer one, a boolean or 0 or 1 in a
    // boolean one, a finite number in a real one; null only where the column is nullable.
    [[nodiscard]] bool accepts(const SqlValue& value) const;
    bool operator==(const ColumnDefinition& other) const = default;
};
