/*
 * Converts print template blocks to and from JSON and fits a block list to a given section order.
 * Reading is lenient about looks and strict about content: a bad alignment, size or width gets a
 * usable value, while a block without usable content yields nothing. Images stay Base64 text until
 * imageBytes() is called, and the decoded bytes are then shared between copies with the same data.
 * orderTemplateBlocks() takes an order such as the two at the end, which decide what sections a
 * document has.
 */
#include "printing/TemplateBlock.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"

#include <QJsonObject>

namespace {

// A value of the wrong JSON type counts like an unknown code, so callers handle both with one
// default or refusal.
template <typename E> std::optional<E> enumByName(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return enumByCodeOrNull<E>(value.toString());
}

// An integer outside the range moves to the nearest bound, while a value that is no integer takes
// the fallback. For an image width (10 to 100, fallback 60), 150 gives 100, 5 gives 10 and the
// string "80" gives 60.
int clampedInteger(const QJsonValue& value, int low, int high, int fallback)
{
    if (!json::isJsonInteger(value))
        return fallback;
    // Bounding happens in 64 bits before the cast, so 5000000000 ends at the upper bound instead
    // of wrapping.
    return int(qBound(qint64(low), value.toInteger(), qint64(high)));
}

} // namespace

TemplateImageBlock::TemplateImageBlock(QString data, int widthPercent, ReceiptAlign align)
    : m_data(std::move(data))
    , m_widthPercent(widthPercent)
    , m_align(align)
    , m_decoded(std::make_shared<std::optional<QByteArray>>())
{
}

TemplateImageBlock TemplateImageBlock::withData(QString data) const
{
    // Going through the constructor gives the new image an empty decode result. A plain copy would
    // share the old one and could return the old picture's bytes.
    return TemplateImageBlock(std::move(data), m_widthPercent, m_align);
}

TemplateImageBlock TemplateImageBlock::withWidthPercent(int widthPercent) const
{
    // The copy shares the decode result, which is right because the data is the same: whichever
    // decodes first serves both.
    TemplateImageBlock copy = *this;
    copy.m_widthPercent = widthPercent;
    return copy;
}

TemplateImageBlock TemplateImageBlock::withAlign(ReceiptAlign align) const
{
    TemplateImageBlock copy = *this;
    copy.m_align = align;
    return copy;
}

QByteArray TemplateImageBlock::imageBytes() const
{
    // Only a successful decode is stored, so bad data throws again on each call.
    if (!*m_decoded) {
        const QByteArray::FromBase64Result result =
            QByteArray::fromBase64Encoding(m_data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // toLatin1() replaces characters that Latin-1 lacks, so the original text is checked too:
        // one character from 0x80 up refuses the data.
        bool ascii = true;
        for (const QChar c : m_data)
            ascii = ascii && c.unicode() < 0x80;
        if (!result || !ascii)
            throw FormatError(QStringLiteral("Şablondaki resim verisi Base64 değil"));
        *m_decoded = *result;
    }
    return **m_decoded;
}

void writeTemplateBlock(JsonWriter& writer, const TemplateBlock& block)
{
    writer.beginObject();
    // The keys and type names written here must stay in step with those templateBlockFromJson()
    // reads. The last branch takes whatever type is not named above it, so a new block type needs
    // its own branch before that.
    std::visit(
        [&writer](const auto& element) {
            using T = std::decay_t<decltype(element)>;
            if constexpr (std::is_same_v<T, TemplateSectionBlock>) {
                writer.key(QStringLiteral("type")).value(QStringLiteral("section"));
                writer.key(QStringLiteral("section")).value(enumCode(element.section));
            } else if constexpr (std::is_same_v<T, TemplateTextBlock>) {
                writer.key(QStringLiteral("type")).value(QStringLiteral("text"));
                writer.key(QStringLiteral("text")).value(element.text);
                writer.key(QStringLiteral("align")).value(enumCode(element.align));
                writer.key(QStringLiteral("size")).value(enumCode(element.size));
                writer.key(QStringLiteral("bold")).value(element.bold);
            } else if constexpr (std::is_same_v<T, TemplateImageBlock>) {
                writer.key(QStringLiteral("type")).value(QStringLiteral("image"));
                writer.key(QStringLiteral("data")).value(element.data());
                writer.key(QStringLiteral("width")).value(element.widthPercent());
                writer.key(QStringLiteral("align")).value(enumCode(element.align()));
            } else if constexpr (std::is_same_v<T, TemplateSeparatorBlock>) {
                writer.key(QStringLiteral("type")).value(QStringLiteral("separator"));
            } else {
                writer.key(QStringLiteral("type")).value(QStringLiteral("feed"));
                writer.key(QStringLiteral("lines")).value(element.lines);
            }
        },
        block);
    writer.endObject();
}

std::optional<TemplateBlock> templateBlockFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue type = object.value(QStringLiteral("type"));
    if (!type.isString())
        return std::nullopt;
    const QString name = type.toString();
    if (name == QLatin1String("section")) {
        const std::optional<ReceiptSection> section =
            enumByName<ReceiptSection>(object.value(QStringLiteral("section")));
        // There is no sensible default section, so an unknown code drops the block.
        if (!section)
            return std::nullopt;
        return TemplateSectionBlock{*section};
    }
    if (name == QLatin1String("text")) {
        const QJsonValue text = object.value(QStringLiteral("text"));
        // The text must be a string but may be empty, unlike image data.
        if (!text.isString())
            return std::nullopt;
        // A missing or unknown alignment becomes center and a size normal. Bold needs a JSON true:
        // 1 or "true" leaves it off.
        return TemplateTextBlock{
            text.toString(),
            enumByName<ReceiptAlign>(object.value(QStringLiteral("align"))).value_or(ReceiptAlign::center),
            enumByName<ReceiptTextSize>(object.value(QStringLiteral("size")))
                .value_or(ReceiptTextSize::normal),
            object.value(QStringLiteral("bold")) == QJsonValue(true)};
    }
    if (name == QLatin1String("image")) {
        const QJsonValue data = object.value(QStringLiteral("data"));
        // Only presence is checked here. Data that is not Base64 is accepted and fails later in
        // imageBytes().
        if (!data.isString() || data.toString().isEmpty())
            return std::nullopt;
        return TemplateImageBlock(
            data.toString(), clampedInteger(object.value(QStringLiteral("width")), 10, 100, 60),
            enumByName<ReceiptAlign>(object.value(QStringLiteral("align"))).value_or(ReceiptAlign::center));
    }
    if (name == QLatin1String("separator"))
        return TemplateSeparatorBlock{};
    // 9 lines become 5, 0 becomes 1, and a missing count gives 1.
    if (name == QLatin1String("feed"))
        return TemplateFeedBlock{clampedInteger(object.value(QStringLiteral("lines")), 1, 5, 1)};
    return std::nullopt;
}

QList<TemplateBlock> orderTemplateBlocks(const QList<TemplateBlock>& blocks,
                                         const QList<ReceiptSection>& sectionOrder)
{
    QList<TemplateBlock> result;
    // Sections outside the order are dropped. Other blocks stay, as do repeated sections, and the
    // order of what remains is not changed.
    for (const TemplateBlock& block : blocks) {
        const auto* section = std::get_if<TemplateSectionBlock>(&block);
        if (!section || sectionOrder.contains(section->section))
            result.append(block);
    }
    // Positions are searched afresh each time because every insert shifts the blocks behind it.
    const auto firstIndexOf = [&result](ReceiptSection wanted) -> qsizetype {
        for (qsizetype i = 0; i < result.size(); ++i) {
            const auto* section = std::get_if<TemplateSectionBlock>(&result[i]);
            if (section && section->section == wanted)
                return i;
        }
        return -1;
    };
    // Missing sections are filled in from front to back. With the kitchen order, text, title,
    // items becomes header, text, title, items, then info goes in after title and footer after
    // items.
    for (qsizetype k = 0; k < sectionOrder.size(); ++k) {
        if (firstIndexOf(sectionOrder[k]) >= 0)
            continue;
        qsizetype insertAt = 0;
        // The sections before this one are already in place by now, so the search ends at its
        // direct predecessor. Only the first section of the order has none and goes to index 0.
        for (qsizetype before = k - 1; before >= 0; --before) {
            const qsizetype at = firstIndexOf(sectionOrder[before]);
            if (at >= 0) {
                // The new section stands right behind the first occurrence of its predecessor,
                // ahead of any text or image that followed it.
                insertAt = at + 1;
                break;
            }
        }
        result.insert(insertAt, TemplateSectionBlock{sectionOrder[k]});
    }
    return result;
}

const QList<ReceiptSection>& billSectionOrder()
{
    // The static list lives until the program ends, so callers may keep the reference.
    static const QList<ReceiptSection> order{
        ReceiptSection::header, ReceiptSection::title,    ReceiptSection::info,  ReceiptSection::items,
        ReceiptSection::totals, ReceiptSection::payments, ReceiptSection::footer};
    return order;
}

const QList<ReceiptSection>& kitchenSectionOrder()
{
    // Without totals and payments here, orderTemplateBlocks() removes those sections from a
    // kitchen template.
    static const QList<ReceiptSection> order{ReceiptSection::header, ReceiptSection::title,
                                             ReceiptSection::info, ReceiptSection::items,
                                             ReceiptSection::footer};
    return order;
}
