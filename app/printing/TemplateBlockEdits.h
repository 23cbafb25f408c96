#pragma once

// The edits of a template's layout list. Each returns a new list and leaves its input alone, so
// the designer can hand the result to the edited template and keep the old one for comparison.
#include "printing/TemplateBlock.h"

#include <QList>
#include <QString>

[[nodiscard]] QList<TemplateBlock> removeTemplateBlockAt(const QList<TemplateBlock>& blocks, int index);
[[nodiscard]] QList<TemplateBlock> replaceTemplateBlockAt(const QList<TemplateBlock>& blocks,
                                                          int index,
                                                          const TemplateBlock& block);
[[nodiscard]] QList<TemplateBlock> appendTemplateBlock(const QList<TemplateBlock>& blocks,
                                                       const TemplateBlock& block);
// A row dragged from `from` and dropped before the row at `to` (the list's length: after the
// last): in A, B, C, (0, 3) gives B, C, A and (2, 0) gives C, A, B.
[[nodiscard]] QList<TemplateBlock> reorderTemplateBlocks(const QList<TemplateBlock>& blocks,
                                                         int from,
                                                         int to);

// A text element's text as the editor stores it: white space at its end removed, the start and
// the inside kept.
[[nodiscard]] QString finishedBlockText(const QString& typed);

// Whether a row of this element opens an editor when tapped (texts, images and spacing).
[[nodiscard]] bool isEditableBlock(const TemplateBlock& block);
