/*
 * Pins down how receipt template settings travel between JSON and the struct that holds them. JSON
 * text becomes a QJsonObject, the reader overlays its keys on a set of defaults, and the writer
 * turns the result back into compact JSON with a fixed key order. A bad value costs just its own
 * key or element: it falls back, is clamped or is dropped, and the rest is still read. The later
 * tests cover how a block list is completed against a document's section order, and how an image
 * block turns its base64 text into bytes.
 */
#include "printing/ReceiptTemplateSettings.h"

#include "QStringPrinter.h"
#include "core/errors/FormatError.h"
#include "core/json/JsonWriter.h"
#include "printing/PrintJobCodes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Malformed JSON gives a null document and so an empty object, not an error. A typing slip in a
// test's literal would therefore read as "no keys present" and yield plain defaults.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// The bill defaults are the fallback, so whatever a case's JSON leaves out or gets wrong shows up
// as the bill value, such as "-" for the separator or tall for the title.
ReceiptTemplateSettings readBill(const char* json)
{
    return templateSettingsFromJson(object(json), defaultTemplateSettings(PrintJobKind::bill));
}

} // namespace

TEST(ReceiptTemplateSettingsTest, DefaultsWriteAllKeysInOrderAndReadBackEqual)
{
    const ReceiptTemplateSettings bill = defaultTemplateSettings(PrintJobKind::bill);
    // The comparison is byte for byte, so it fixes the key order, the compact form and the
    // presence of empty lists. Adding a setting means extending this text at the same position.
    EXPECT_EQ(
        templateSettingsToJson(bill),
        QByteArrayLiteral(
            R"({"showBusinessName":true,"showAddress":true,"showTaxNo":true,"businessNameSize":"large",)"
            R"("titleSize":"tall","headerLines":[],"showTicketNo":true,"showDate":true,"showWaiter":true,)"
            R"("showCustomer":true,"showModifiers":true,"showNotes":true,"showTaxes":true,)"
            R"("showPayments":true,"itemSize":"normal","itemBold":false,"totalSize":"tall",)"
            R"("footerLines":[],"separator":"-","bottomFeed":0,"blocks":[]})"));
    EXPECT_EQ(defaultTemplateSettings(PrintJobKind::receipt), bill);
    // The kitchen defaults differ from the bill in title size, item size and bold items, which
    // makes them a useful second input for the round trip below.
    const ReceiptTemplateSettings kitchen = defaultTemplateSettings(PrintJobKind::kitchen);
    EXPECT_EQ(kitchen.titleSize, ReceiptTextSize::large);
    EXPECT_EQ(kitchen.itemSize, ReceiptTextSize::tall);
    EXPECT_TRUE(kitchen.itemBold);
    EXPECT_EQ(defaultTemplateSettings(QStringLiteral("kitchen")), bill); // exact kind only

    for (const ReceiptTemplateSettings& defaults : {bill, kitchen}) {
        EXPECT_EQ(templateSettingsFromJson(QJsonObject(), defaults), defaults);
        // The fallback here comes from an empty kind, not from `defaults`. Where the two differ,
        // equality can come only from the keys that were written and read, so a key forgotten on
        // either side shows up.
        EXPECT_EQ(templateSettingsFromJson(QJsonDocument::fromJson(templateSettingsToJson(defaults)).object(),
                                           defaultTemplateSettings(QString())),
                  defaults);
    }
}

TEST(ReceiptTemplateSettingsTest, WrongValuesKeepTheirDefaultsOneByOne)
{
    struct Case
    {
        const char* json;
        // Checks the one setting its case is about. The lambdas below take `const auto&` and are
        // converted to this signature.
        std::function<bool(const ReceiptTemplateSettings&)> holds;
    };
    // Numbers and texts are treated differently. An integer outside 0 to 5 is clamped, so 9 gives
    // 5 and -1 gives 0, while 2.5 or "3" is no integer at all and leaves the default 0. A
    // separator has to be exactly one character, size names match by case, and a flag accepts a
    // JSON boolean but neither 0 nor "false".
    const Case cases[] = {
        {R"({"separator":"--"})", [](const auto& s) { return s.separator == "-"; }},
        {R"({"separator":""})", [](const auto& s) { return s.separator == "-"; }},
        {R"({"separator":"*"})", [](const auto& s) { return s.separator == "*"; }},
        {R"({"bottomFeed":9})", [](const auto& s) { return s.bottomFeed == 5; }},
        {R"({"bottomFeed":-1})", [](const auto& s) { return s.bottomFeed == 0; }},
        {R"({"bottomFeed":2.5})", [](const auto& s) { return s.bottomFeed == 0; }},
        {R"({"bottomFeed":"3"})", [](const auto& s) { return s.bottomFeed == 0; }},
        {R"({"titleSize":"huge"})", [](const auto& s) { return s.titleSize == ReceiptTextSize::tall; }},
        {R"({"titleSize":"Wide"})", [](const auto& s) { return s.titleSize == ReceiptTextSize::tall; }},
        {R"({"titleSize":"wide"})", [](const auto& s) { return s.titleSize == ReceiptTextSize::wide; }},
        {R"({"showTaxes":"false"})", [](const auto& s) { return s.showTaxes; }},
        {R"({"showTaxes":0})", [](const auto& s) { return s.showTaxes; }},
        {R"({"showTaxes":false})", [](const auto& s) { return !s.showTaxes; }},
        {R"({"headerLines":[1,"Hoş geldiniz",null,true]})",
         [](const auto& s) {
             // Elements that are not strings are turned into their text instead of being dropped,
             // so the number 1 becomes "1" and null becomes the word "null". The positions of the
             // lines stay as they were.
             return s.headerLines == QStringList{"1", "Hoş geldiniz", "null", "true"};
         }},
        {R"({"headerLines":"single"})", [](const auto& s) { return s.headerLines.isEmpty(); }},
        {R"({"blocks":{"type":"separator"}})", [](const auto& s) { return s.blocks.isEmpty(); }},
        {R"({"unknown":1,"showDate":false})", [](const auto& s) { return !s.showDate; }},
    };
    for (const Case& c : cases) {
        // Names the JSON in a failure message, since the expectation inside the loop is the same
        // line for all cases.
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(c.holds(readBill(c.json)));
    }
}

TEST(ReceiptTemplateSettingsTest, BlocksAreReadToleratingBadFieldsAndDroppingUnknownElements)
{
    // Of these fourteen elements eight survive. Dropped are the text block without text, the type
    // "Text" in the wrong case, the bare 42, the image with empty data, the unknown section and
    // the object without a type. An element with a usable type and content stays even if its other
    // fields are wrong.
    const ReceiptTemplateSettings s = readBill(R"({"blocks":[
        {"type":"text","text":"A","align":"middle","bold":"true"},
        {"type":"text","align":"left"},
        {"type":"Text","text":"case differs"},
        42,
        {"type":"image","data":"iVBO","width":5},
        {"type":"image","data":"iVBO","width":150,"align":"right"},
        {"type":"image","data":"iVBO"},
        {"type":"image","data":""},
        {"type":"feed","lines":0},
        {"type":"feed","lines":9},
        {"type":"section","section":"totals"},
        {"type":"section","section":"nowhere"},
        {"type":"separator","extra":1},
        {"text":"no type"}
    ]})");
    // Fatal on purpose: the lines below index up to 7 and would run past the end of a shorter
    // list.
    ASSERT_EQ(s.blocks.size(), 8);
    // All three fallbacks of a text block at once: "middle" is no known alignment and gives
    // center, the missing size gives normal, and the string "true" is not a boolean, so bold stays
    // false.
    EXPECT_EQ(s.blocks[0],
              TemplateBlock(TemplateTextBlock{"A", ReceiptAlign::center, ReceiptTextSize::normal, false}));
    // Image widths are percentages held within 10 to 100, so 5 becomes 10 and 150 becomes 100. The
    // third image has no width and gets 60.
    EXPECT_EQ(std::get<TemplateImageBlock>(s.blocks[1]).widthPercent(), 10);
    EXPECT_EQ(std::get<TemplateImageBlock>(s.blocks[2]).widthPercent(), 100);
    EXPECT_EQ(std::get<TemplateImageBlock>(s.blocks[2]).align(), ReceiptAlign::right);
    EXPECT_EQ(std::get<TemplateImageBlock>(s.blocks[3]).widthPercent(), 60);
    // A feed block is held within 1 to 5 lines, so 0 becomes 1. This differs from bottomFeed,
    // where 0 is a valid value.
    EXPECT_EQ(s.blocks[4], TemplateBlock(TemplateFeedBlock{1}));
    EXPECT_EQ(s.blocks[5], TemplateBlock(TemplateFeedBlock{5}));
    EXPECT_EQ(s.blocks[6], TemplateBlock(TemplateSectionBlock{ReceiptSection::totals}));
    EXPECT_EQ(s.blocks[7], TemplateBlock(TemplateSeparatorBlock{}));
}

TEST(ReceiptTemplateSettingsTest, EveryBlockKindRoundTripsWithItsKeysInOrder)
{
    ReceiptTemplateSettings s = defaultTemplateSettings(PrintJobKind::bill);
    // One block of each kind, with values that differ from the fallbacks seen above, such as width
    // 40 instead of 60. A field lost on the way would come back changed.
    s.blocks = {TemplateSectionBlock{ReceiptSection::items},
                TemplateTextBlock{"Açık\nbüfe", ReceiptAlign::center, ReceiptTextSize::large, true},
                TemplateImageBlock("iVBORw0K", 40, ReceiptAlign::left), TemplateSeparatorBlock{},
                TemplateFeedBlock{3}};
    const QByteArray json = templateSettingsToJson(s);
    // Blocks are the last key, so checking the tail is enough. In the raw strings \n is a
    // backslash and an n, the JSON escape, while the block itself holds a real line break. The
    // replacements put in the UTF-8 bytes of the Turkish words, whatever encoding the narrow
    // literals were compiled with.
    EXPECT_TRUE(json.endsWith(
        QByteArrayLiteral(
            R"("blocks":[{"type":"section","section":"items"},)"
            R"({"type":"text","text":"Açık\nbüfe","align":"center","size":"large","bold":true},)"
            R"({"type":"image","data":"iVBORw0K","width":40,"align":"left"},)"
            R"({"type":"separator"},{"type":"feed","lines":3}]})")
            .replace("Açık", QStringLiteral("Açık").toUtf8())
            .replace("büfe", QStringLiteral("büfe").toUtf8())));
    const ReceiptTemplateSettings read =
        templateSettingsFromJson(QJsonDocument::fromJson(json).object(), defaultTemplateSettings(QString()));
    EXPECT_EQ(read, s);
    EXPECT_TRUE(sameTemplateSettings(read, s));
    // A change in one list alone has to make the settings unequal, otherwise the comparison above
    // would prove little.
    ReceiptTemplateSettings changed = s;
    changed.headerLines = {QStringLiteral("x")};
    EXPECT_FALSE(sameTemplateSettings(changed, s));
}

TEST(ReceiptTemplateSettingsTest, ElementOrderIsNormalisedToTheDocumentsSections)
{
    // Writes a block list as one line of text: a section by its code, any other block as "*". The
    // expected orders below can then be read at a glance.
    const auto sections = [](const QList<TemplateBlock>& blocks) {
        QStringList names;
        for (const TemplateBlock& block : blocks) {
            if (const auto* section = std::get_if<TemplateSectionBlock>(&block))
                names.append(enumCode(section->section));
            else
                names.append(QStringLiteral("*"));
        }
        return names.join(QLatin1Char(' '));
    };
    const TemplateBlock text = TemplateTextBlock{"x"};
    const auto section = [](ReceiptSection s) { return TemplateBlock(TemplateSectionBlock{s}); };

    // An empty list is filled up with all sections of the order, so a template without blocks
    // still yields a complete document.
    EXPECT_EQ(sections(orderTemplateBlocks({}, billSectionOrder())),
              "header title info items totals payments footer");
    // The missing header, title and info go ahead of the text, not between it and items. A free
    // element thus keeps its place directly before the section it preceded.
    EXPECT_EQ(sections(orderTemplateBlocks({text, section(ReceiptSection::items)}, billSectionOrder())),
              "header title info * items totals payments footer");
    // The given order wins over the standard one: footer stays in front of header. The missing
    // sections then follow header in their usual sequence.
    EXPECT_EQ(sections(orderTemplateBlocks({section(ReceiptSection::footer), section(ReceiptSection::header)},
                                           billSectionOrder())),
              "footer header title info items totals payments");
    // Totals and payments are not part of the kitchen order and are removed, although they were
    // given. The text that stood behind them stays and still comes right before items.
    EXPECT_EQ(
        sections(orderTemplateBlocks({section(ReceiptSection::totals), section(ReceiptSection::payments),
                                      text, section(ReceiptSection::items)},
                                     kitchenSectionOrder())),
        "header title info * items footer");
}

TEST(ReceiptTemplateSettingsTest, ImageDataDecodesOnceAndBadBase64Fails)
{
    const TemplateImageBlock image(QStringLiteral("aGVsbG8="));
    EXPECT_EQ(image.imageBytes(), QByteArrayLiteral("hello"));
    // Changing the alignment gives a new block and must carry the image data along, even after the
    // first block has already been decoded.
    const TemplateImageBlock copy = image.withAlign(ReceiptAlign::right);
    EXPECT_EQ(copy.imageBytes(), QByteArrayLiteral("hello"));
    // Creation and decoding sit in one statement, so this fixes that bad base64 ends in a
    // FormatError, not which of the two steps raises it.
    EXPECT_THROW((void)TemplateImageBlock(QStringLiteral("not base64!")).imageBytes(), FormatError);
}
