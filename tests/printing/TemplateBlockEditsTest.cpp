/*
 * Checks the list edits of a template editor: move, remove, replace and append, plus the trimming
 * of typed text and which blocks can be edited. The edits take a list and return a changed one.
 */
#include "printing/TemplateBlockEdits.h"

#include <gtest/gtest.h>

namespace {

TemplateBlock text(const char* value) { return TemplateTextBlock{QString::fromUtf8(value)}; }

} // namespace

TEST(TemplateBlockEditsTest, ADroppedRowLandsBeforeTheRowItWasDroppedOn)
{
    const QList<TemplateBlock> abc{text("A"), text("B"), text("C")};
    // `to` is a gap in the original list, counted before the row is taken out. Moving A from 0 to
    // 2 puts it before C and gives B A C, so the target shifts down by one once A is gone. A value
    // of 3, the list's size, means the end.
    const struct
    {
        int from;
        int to;
        QList<TemplateBlock> expected;
    } cases[] = {
        {0, 3, {text("B"), text("C"), text("A")}},
        {2, 0, {text("C"), text("A"), text("B")}},
        {0, 2, {text("B"), text("A"), text("C")}},
        {1, 1, abc},
        {5, 0, abc}, // out of range: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(reorderTemplateBlocks(abc, c.from, c.to), c.expected);
    }
    EXPECT_EQ(abc.front(), text("A")); // the input is left alone
}

TEST(TemplateBlockEditsTest, RemoveReplaceAndTheFinishedTextOfATextElement)
{
    const QList<TemplateBlock> blocks{TemplateSectionBlock{ReceiptSection::header}, text("A"),
                                      TemplateSectionBlock{ReceiptSection::items}};
    EXPECT_EQ(removeTemplateBlockAt(blocks, 1),
              (QList<TemplateBlock>{TemplateSectionBlock{ReceiptSection::header},
                                    TemplateSectionBlock{ReceiptSection::items}}));
    EXPECT_EQ(replaceTemplateBlockAt(blocks, 1, TemplateFeedBlock{3})[1],
              TemplateBlock(TemplateFeedBlock{3}));
    EXPECT_EQ(appendTemplateBlock(blocks, TemplateSeparatorBlock{}).size(), 4);

    // Only the end is trimmed. Leading spaces may be a deliberate indent and the inner line break
    // separates two printed lines, so both stay.
    EXPECT_EQ(finishedBlockText(QStringLiteral("  Wi-Fi: misafir\nTel: 0212\n\n  ")),
              QStringLiteral("  Wi-Fi: misafir\nTel: 0212"));
    // A separator has no fields and a section just names a part of the document, so neither offers
    // anything to edit. A feed block has its line count.
    EXPECT_FALSE(isEditableBlock(TemplateSeparatorBlock{}));
    EXPECT_FALSE(isEditableBlock(TemplateSectionBlock{}));
    EXPECT_TRUE(isEditableBlock(TemplateFeedBlock{}));
}
