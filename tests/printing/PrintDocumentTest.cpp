/*
 * Builds receipts from ready-made input and checks the printed lines column by column. The input
 * carries finished texts and amounts, the template decides which parts appear and in what order,
 * and the print context supplies labels in its language. The result is a list of blocks, which a
 * test helper lays out as plain lines at a paper width, with paper feeds shown as markers. The
 * last test checks upper-casing on its own, because Turkish and Azerbaijani treat the letter i
 * differently.
 */
#include "printing/PrintDocument.h"

#include "PrintedLines.h"
#include "QStringPrinter.h"
#include "printing/PrintJobCodes.h"

#include <gtest/gtest.h>

namespace {

// Amounts and labels such as the tax row are already text, so they print the same in each
// language. Labels missing here, such as the one for the table, come from the print context.
ReceiptDocumentInput sampleBill()
{
    ReceiptDocumentInput input;
    input.businessName = QStringLiteral("Lokanta");
    input.businessAddress = QStringLiteral("Kadıköy");
    input.taxNumber = QStringLiteral("Moda 123");
    input.title = QStringLiteral("ADISYON");
    input.tableName = QStringLiteral("B4");
    input.ticketNo = QStringLiteral("A-1");
    input.dateText = QStringLiteral("1.5.2024 12:00");
    input.waiterName = QStringLiteral("Ayşe");
    input.lines = {PrintDocumentLine{"1x", "Çorba", QStringLiteral("50,00"), {"+ Limon"}}};
    input.totalsRows = {{"Ara toplam", "60,00"}};
    input.taxRows = {{"KDV %10", "5,00"}};
    input.grandTotal = {"TOPLAM", "60,00"};
    input.paymentRows = {{"Nakit", "60,00"}};
    return input;
}

// Trims the outer spaces, so alignment does not matter, but the gap inside a two-column row must
// still match exactly.
bool hasLine(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines) {
        if (line.trimmed() == text)
            return true;
    }
    return false;
}

} // namespace

TEST(PrintDocumentTest, ABillFollowsTheDefaultTemplate)
{
    const PrintContext turkish(QStringLiteral("tr"));
    const Printout printout =
        buildReceiptDocument(sampleBill(), defaultTemplateSettings(PrintJobKind::bill), turkish);
    ASSERT_FALSE(printout.blocks.isEmpty());
    // The first block has to be text, since std::get throws on another kind. Weight and size are
    // checked on the block because the plain lines do not show them.
    const auto& name = std::get<TextBlock>(printout.blocks.front());
    EXPECT_EQ(name.text, "Lokanta");
    EXPECT_TRUE(name.bold);
    EXPECT_EQ(name.size, ReceiptTextSize::large);
    // The default paper holds 48 characters, and each label and value pair below is padded to that
    // width: 4 for "Masa", 42 spaces and 2 for "B4".
    const QString dashes(48, QLatin1Char('-'));
    // Large text takes two columns per letter, leaving 24: the 7 letters of the name start after
    // (24 − 7) ÷ 2 = 8 spaces. The address, also 7 letters but in normal size, starts after 20.
    // The modifier is indented by 3, the width of "1x ", to stand under the product's name.
    EXPECT_EQ(printedLines(printout), (QStringList{QString(8, ' ') + "Lokanta",
                                                   QString(20, ' ') + "Kadıköy",
                                                   QString(20, ' ') + "Moda 123",
                                                   "<feed 1>",
                                                   QString(20, ' ') + "ADISYON",
                                                   dashes,
                                                   "Masa" + QString(42, ' ') + "B4",
                                                   "Adisyon No" + QString(35, ' ') + "A-1",
                                                   "Tarih" + QString(29, ' ') + "1.5.2024 12:00",
                                                   "Garson" + QString(38, ' ') + "Ayşe",
                                                   dashes,
                                                   "1x Çorba" + QString(35, ' ') + "50,00",
                                                   "   + Limon",
                                                   dashes,
                                                   "Ara toplam" + QString(33, ' ') + "60,00",
                                                   "KDV %10" + QString(37, ' ') + "5,00",
                                                   "TOPLAM" + QString(37, ' ') + "60,00",
                                                   dashes,
                                                   "Nakit" + QString(38, ' ') + "60,00",
                                                   "<feed 1>",
                                                   QString(5, ' ') + "Bizi tercih ettiğiniz için teşekkürler",
                                                   QString(15, ' ') + "MALİ DEĞERİ YOKTUR"}));
    EXPECT_FALSE(printout.openDrawer);
}

TEST(PrintDocumentTest, TemplateSwitchesDecideWhatPrints)
{
    const PrintContext english(QStringLiteral("en"));
    // Begins with the receipt's defaults and switches parts off, while the input still contains
    // all of them. What is absent below is absent because of the template.
    ReceiptTemplateSettings settings = defaultTemplateSettings(PrintJobKind::receipt);
    settings.showBusinessName = false;
    settings.showTaxes = false;
    settings.showPayments = false;
    settings.showModifiers = false;
    settings.showWaiter = false;
    settings.footerLines = {QStringLiteral("See you")};
    settings.bottomFeed = 3;
    const Printout printout = buildReceiptDocument(sampleBill(), settings, english);
    const QStringList lines = printedLines(printout);
    // The address leads, in normal size, not bold.
    const auto& first = std::get<TextBlock>(printout.blocks.front());
    EXPECT_EQ(first.text, "Kadıköy");
    EXPECT_FALSE(first.bold);
    EXPECT_EQ(first.size, ReceiptTextSize::normal);
    EXPECT_FALSE(hasLine(lines, "Lokanta"));
    // Joining the lines lets one search cover the whole print, including text that shares a line
    // with an amount.
    EXPECT_FALSE(lines.join('|').contains("KDV"));
    EXPECT_FALSE(lines.join('|').contains("Nakit"));
    EXPECT_FALSE(lines.join('|').contains("Limon"));
    EXPECT_FALSE(lines.join('|').contains("Waiter"));
    // The subtotal stays when the taxes are hidden, and stays Turkish because it is input text,
    // whereas the table label below turns English.
    EXPECT_TRUE(lines.join('|').contains("Ara toplam"));
    EXPECT_TRUE(hasLine(lines, "Table" + QString(41, ' ') + "B4"));
    EXPECT_TRUE(hasLine(lines, "See you"));
    // The template's own footer replaces the default thanks; the notice about fiscal value is
    // separate and still prints.
    EXPECT_FALSE(lines.join('|').contains("Thank you"));
    EXPECT_TRUE(hasLine(lines, "NOT A FISCAL RECEIPT"));
    // The feed at the bottom comes after all the text, so the last lines clear the cutter.
    EXPECT_EQ(lines.back(), "<feed 3>");
    // Without payment rows neither the rows nor their separator print.
    ReceiptDocumentInput unpaid = sampleBill();
    // Here the rows are missing from the input, while the template still asks for them.
    unpaid.paymentRows.clear();
    const QStringList defaultLines =
        printedLines(buildReceiptDocument(unpaid, defaultTemplateSettings(PrintJobKind::bill), english));
    const qsizetype total = defaultLines.indexOf("TOPLAM" + QString(37, ' ') + "60,00");
    // Guards the index below, since indexOf gives −1 when the row is not found.
    ASSERT_GE(total, 0);
    // In the full bill a dashed line follows the total; here the feed before the footer comes at
    // once.
    EXPECT_EQ(defaultLines[total + 1], "<feed 1>");
}

TEST(PrintDocumentTest, TemplateElementsAreAssembledInTheirOrder)
{
    ReceiptTemplateSettings settings = defaultTemplateSettings(PrintJobKind::bill);
    settings.separator = QStringLiteral("*");
    // The header, info, totals and payments sections are left out on purpose, and the footer
    // stands before the items, so the result shows both the custom order and where missing
    // sections go.
    settings.blocks = {
        TemplateSectionBlock{ReceiptSection::title},
        TemplateSectionBlock{ReceiptSection::footer},
        TemplateTextBlock{"Wi-Fi\nmisafir", ReceiptAlign::right, ReceiptTextSize::normal, true},
        TemplateSeparatorBlock{},
        TemplateFeedBlock{2},
        TemplateSectionBlock{ReceiptSection::items}};
    PrintDocument document;
    document.title = QStringLiteral("T");
    // A line without an amount prints as its quantity and name, with no right-hand column.
    document.lines = {PrintDocumentLine{"1x", "Su", std::nullopt, {}}};
    document.footerLines = {QStringLiteral("F")};
    // 58 mm paper holds 32 characters. Each part of the two-line text is aligned by itself: 27 + 5
    // for "Wi-Fi" and 25 + 7 for "misafir".
    const QStringList lines = printedLines(buildPrintout(document, false, settings), PaperWidth::mm58);
    const QString stars(32, QLatin1Char('*'));
    // Missing sections join after the nearest one present: header first, info after the title,
    // totals and payments after the items.
    EXPECT_EQ(lines, (QStringList{"<feed 1>", QString(15, ' ') + "T", stars, stars, "<feed 1>",
                                  QString(15, ' ') + "F", QString(27, ' ') + "Wi-Fi",
                                  QString(25, ' ') + "misafir", stars, "<feed 2>", "1x Su", stars, ""}));
}

TEST(PrintDocumentTest, UpperCaseFollowsTheLanguage)
{
    EXPECT_EQ(upperCaseForLocale(QStringLiteral("istanbul ılık"), QStringLiteral("tr")),
              QStringLiteral("İSTANBUL ILIK"));
    // Azerbaijani has the same pair of letters, while English, below, keeps the plain I.
    EXPECT_EQ(upperCaseForLocale(QStringLiteral("istanbul"), QStringLiteral("az")),
              QStringLiteral("İSTANBUL"));
    EXPECT_EQ(upperCaseForLocale(QStringLiteral("istanbul"), QStringLiteral("en")),
              QStringLiteral("ISTANBUL"));
}
