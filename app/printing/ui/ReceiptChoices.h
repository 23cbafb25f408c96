#pragma once

// The designer's two shared choices: a text size (normal, tall, wide, large) under its label, and
// an alignment (left, center, right).
#include "printing/ReceiptEnums.h"

#include <QString>
#include <QWidget>

#include <functional>

// The label over the four sizes; key "design-<id>", segments "design-<id>-<size>".
[[nodiscard]] QWidget* textSizeSelector(const QString& id,
                                        const QString& label,
                                        ReceiptTextSize size,
                                        std::function<void(ReceiptTextSize)> onChanged,
                                        QWidget* parent);

// Key "design-block-align", segments "design-block-align-<align>".
[[nodiscard]] QWidget* alignmentSelector(ReceiptAlign align,
                                         std::function<void(ReceiptAlign)> onChanged,
                                         QWidget* parent);

class SegmentedChoice;

// Narrower segments (40 wide at the least, 8 of padding each side), so that four or five fit
// a side panel or a phone's width.
void compactSegments(SegmentedChoice* choice);

// A small muted note that wraps (the designer's hints).
[[nodiscard]] QWidget* mutedNote(const QString& text, QWidget* parent);

// A muted label over a control, as the designer's choices stand.
[[nodiscard]] QWidget* labelledChoice(const QString& label, QWidget* control, QWidget* parent);
