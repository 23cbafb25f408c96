/*
 * Builds one line from two labels in a horizontal layout, both children of the row and so
 * destroyed with it. Text, colour and key are applied once in the constructor; a changed figure
 * needs a new row.
 */
#include "payments/ui/DaySummaryRow.h"

#include "shell/ui/Widgets.h"

#include <QHBoxLayout>

DaySummaryRow::DaySummaryRow(const QString& labelText,
                             const QString& valueText,
                             QWidget* parent,
                             bool emphasised,
                             const std::optional<QColor>& labelColour,
                             const QString& valueKey)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(12);
    const TextStyle style = emphasised ? TextStyle::titleSmall : TextStyle::bodyMedium;
    auto* label = new WrappedLabel(labelText, this);
    applyTextStyle(label, style);
    label->setWordWrap(true);
    auto* value = makeLabel(valueText, style, this, emphasised ? 800 : 600);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!valueKey.isEmpty())
        value->setObjectName(valueKey);
    if (labelColour) {
        setTextColor(label, *labelColour);
        setTextColor(value, *labelColour);
    }
    // Only the label stretches, so a narrow row wraps the label's text and leaves the amount its
    // own width.
    row->addWidget(label, 1);
    row->addWidget(value, 0, Qt::AlignVCenter);
}
