#pragma once

// The date pickers of the reports and the books: a calendar in the compact dialog, limited to a
// first and a last day.
#include <QCoroTask>
#include <QDate>

#include <optional>
#include <utility>

class QWidget;

// A range: the first tap picks the start, the second the end (a tap before the start starts
// again); "Apply" gives [start, end]. None when dismissed.
// Keys: "dateRangeDialog", "date-range-calendar", "date-range-apply", "date-range-error".
[[nodiscard]] QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickDateRange(QWidget* context,
                                                                                QDate firstDay,
                                                                                QDate lastDay,
                                                                                QDate initialStart,
                                                                                QDate initialEnd);

// One day: a tap picks it. None when dismissed. Keys: "datePickerDialog", "date-picker-calendar".
[[nodiscard]] QCoro::Task<std::optional<QDate>> pickDate(QWidget* context,
                                                         QDate firstDay,
                                                         QDate lastDay,
                                                         QDate initial);
