#pragma once

#include <QColor>

// How one table state looks on the floor plan.
struct TableStatusColors
{
    QColor fill;
    QColor border;
    QColor foreground;

    friend bool operator==(const TableStatusColors&, const TableStatusColors&) = default;
};
