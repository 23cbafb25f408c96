#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// A label and value line of the day's figures: the label takes the free width (wrapping when
// long), the value sits at the right; emphasised lines use the small title style and the value
// weight 800, others the medium body style and weight 600.
class DaySummaryRow final : public QWidget
{
    Q_OBJECT

public:
    // `labelColour` colours the whole line when given; `valueKey` keys the value.
    DaySummaryRow(const QString& label,
                  const QString& value,
                  QWidget* parent,
                  bool emphasised = false,
                  const std::optional<QColor>& labelColour = std::nullopt,
                  const QString& valueKey = {});
};
