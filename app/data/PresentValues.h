#pragma once

// The present values of a write (a change set's present slots, or the entries of a column map),
// in column order, with masks of the columns present and of those present with NULL.
#include "data/SqlValue.h"

#include <QVarLengthArray>
#include <QtGlobal>

struct PresentValues
{
    quint64 mask = 0;     // bit i: column i present
    quint64 nullMask = 0; // bit i: column i present with NULL
    QVarLengthArray<SqlValue, 32> values;
    QVarLengthArray<int, 32> indexes;

    void add(int index, SqlValue value)
    {
        mask |= quint64(1) << index;
        if (value.isNull())
            nullMask |= quint64(1) << index;
        indexes.append(index);
        values.append(std::move(value));
    }
};
