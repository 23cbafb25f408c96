#pragma once

// The elements of a receipt template's layout list, in print order: the places of the built-in
// sections, and the template's own texts, images, separators and blank lines.
#include "printing/ReceiptEnums.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class JsonWriter;

struct TemplateSectionBlock
{
    ReceiptSection section = ReceiptSection::header;
    bool operator==(const TemplateSectionBlock&) const = default;
};

struct TemplateTextBlock
{
    QString text; // may hold line breaks
    ReceiptAlign align = ReceiptAlign::center;
    ReceiptTextSize size = ReceiptTextSize::normal;
    bool bold = false;
    bool operator==(const TemplateTextBlock&) const = default;
};

// A picture such as a logo: the Base64 text (standard alphabet, padded) of a PNG file.
class TemplateImageBlock
{
public:
    explicit TemplateImageBlock(QString data = {},
                                int widthPercent = 60,
                                ReceiptAlign align = ReceiptAlign::center);

    [[nodiscard]] const QString& data() const { return m_data; }
    [[nodiscard]] int widthPercent() const { return m_widthPercent; }
    [[nodiscard]] ReceiptAlign align() const { return m_align; }

    [[nodiscard]] TemplateImageBlock withData(QString data) const;
    [[nodiscard]] TemplateImageBlock withWidthPercent(int widthPercent) const;
    [[nodiscard]] TemplateImageBlock withAlign(ReceiptAlign align) const;

    // The image file's bytes, decoded from the Base64 text once for this element and its copies.
    // Throws FormatError when the text is not valid Base64.
    [[nodiscard]] QByteArray imageBytes() const;

    bool operator==(const TemplateImageBlock& other) const
    {
        return m_data == other.m_data && m_widthPercent == other.m_widthPercent && m_align == other.m_align;
    }

private:
    QString m_data;
    int m_widthPercent;
    ReceiptAlign m_align;
    std::shared_ptr<std::optional<QByteArray>> m_decoded;
};

struct TemplateSeparatorBlock
{
    bool operator==(const TemplateSeparatorBlock&) const = default;
};

struct TemplateFeedBlock
{
    int lines = 1; // 1..5
    bool operator==(const TemplateFeedBlock&) const = default;
};

using TemplateBlock = std::variant<TemplateSectionBlock,
                                   TemplateTextBlock,
                                   TemplateImageBlock,
                                   TemplateSeparatorBlock,
                                   TemplateFeedBlock>;

// {"type":"section","section"}, {"type":"text","text","align","size","bold"},
// {"type":"image","data","width","align"}, {"type":"separator"}, {"type":"feed","lines"}.
void writeTemplateBlock(JsonWriter& writer, const TemplateBlock& block);

// One element read tolerantly: none for a value that is not an object, an unknown or missing
// type, a section that names no section, a text without "text" or an image without "data";
// alignments and sizes fall back to center and normal, width and lines are brought into range.
[[nodiscard]] std::optional<TemplateBlock> templateBlockFromJson(const QJsonValue& value);

// The elements to use for a document whose built-in sections are `sectionOrder`: section
// elements of other sections are dropped, and every missing section is put right after the
// nearest preceding section that is present (at the start when none is).
[[nodiscard]] QList<TemplateBlock> orderTemplateBlocks(const QList<TemplateBlock>& blocks,
                                                       const QList<ReceiptSection>& sectionOrder);

// header, title, info, items, totals, payments, footer: bills and receipts.
[[nodiscard]] const QList<ReceiptSection>& billSectionOrder();
// header, title, info, items, footer: kitchen tickets.
[[nodiscard]] const QList<ReceiptSection>& kitchenSectionOrder();
