/*
 * Every edit here copies the list, changes the copy and returns it. An index outside the list
 * gives back an unchanged copy, so callers need no range check of their own. Two helpers for the
 * same editor trim typed text and tell which element kinds can be edited.
 */
#include "printing/TemplateBlockEdits.h"

QList<TemplateBlock> removeTemplateBlockAt(const QList<TemplateBlock>& blocks, int index)
{
    QList<TemplateBlock> result = blocks;
    if (index >= 0 && index < result.size())
        result.removeAt(index);
    return result;
}

QList<TemplateBlock> replaceTemplateBlockAt(const QList<TemplateBlock>& blocks,
                                            int index,
                                            const TemplateBlock& block)
{
    QList<TemplateBlock> result = blocks;
    if (index >= 0 && index < result.size())
        result[index] = block;
    return result;
}

QList<TemplateBlock> appendTemplateBlock(const QList<TemplateBlock>& blocks, const TemplateBlock& block)
{
    QList<TemplateBlock> result = blocks;
    result.append(block);
    return result;
}

QList<TemplateBlock> reorderTemplateBlocks(const QList<TemplateBlock>& blocks, int from, int to)
{
    QList<TemplateBlock> result = blocks;
    if (from < 0 || from >= result.size() || to < 0 || to > result.size())
        return result;
    const TemplateBlock moved = result.takeAt(from);
    // Taking the row out shifts later rows down by one: in A, B, C, (0, 3) inserts at 2. Dropping
    // a row onto its own place or just after it changes nothing.
    result.insert(from < to ? to - 1 : to, moved);
    return result;
}

QString finishedBlockText(const QString& typed)
{
    qsizetype end = typed.size();
    while (end > 0 && typed[end - 1].isSpace())
        --end;
    return typed.left(end);
}

bool isEditableBlock(const TemplateBlock& block)
{
    return std::holds_alternative<TemplateTextBlock>(block) ||
           std::holds_alternative<TemplateImageBlock>(block) ||
           std::holds_alternative<TemplateFeedBlock>(block);
}
