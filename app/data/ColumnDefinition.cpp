/*
 * Decides whether a value fits a column as declared by going through the value's kind and
 * comparing it with the column's type.
 */
#include "data/ColumnDefinition.h"

#include <cmath>

bool ColumnDefinition::accepts(const SqlValue& value) const
{
    switch (value.kind()) {
    case SqlValue::Kind::Null:
        return nullable;
    case SqlValue::Kind::Text:
        // A lone surrogate would be stored as a replacement character.
        return sqlType == SqlType::Text && value.text().isValidUtf16();
    case SqlValue::Kind::Integer:
        // A real column takes whole numbers too, while a boolean one takes 0 or 1 but refuses 2.
        return sqlType == SqlType::Integer || sqlType == SqlType::Real ||
               (sqlType == SqlType::Boolean && (value.integer() == 0 || value.integer() == 1));
    case SqlValue::Kind::Real:
        return sqlType == SqlType::Real && std::isfinite(value.real());
    case SqlValue::Kind::Bool:
        return sqlType == SqlType::Boolean;
    case SqlValue::Kind::Blob:
        return false;
    }
    return false;
}
