/*
 * Renders sample documents the way the template designer previews them and searches the resulting
 * lines for text that must or must not appear. The bill test runs the same settings object through
 * two calls, so what it sets for the first also reaches the second. The kitchen test uses the
 * untouched defaults. Both pass a fixed local time, which keeps the output independent of when
 * they run.
 */
#include "printing/DesignerSample.h"

#include "PrintedLines.h"
#include "printing/PrintJobCodes.h"

#include <gtest/gtest.h>

namespace {

// Feeds and images carry no text to compare. Trimming removes the alignment padding, so this list
// cannot be used to check line widths.
QStringList textOf(const PreviewOutput& output)
{
    QStringList lines;
    for (const PrintLine& line : output.lines)
        if (!line.isFeed() && !line.isImage())
            lines.append(line.text.trimmed());
    return lines;
}

// Built from local time, so the kitchen ticket shows 12:05 in whatever time zone the test runs.
const qint64 noon = localMs(2026, 3, 14, 12, 5);

} // namespace

TEST(DesignerSampleTest, ABillWithoutABranchShowsTheSampleBusinessAndFollowsTheTemplate)
{
    ReceiptTemplateSettings settings = defaultTemplateSettings(PrintJobKind::bill);
    settings.headerLines = {QStringLiteral("Wi-Fi: misafir")};
    const PreviewOutput output = designerSampleOutput(PrintJobKind::bill, settings, PaperWidth::mm80,
                                                      std::nullopt, QStringLiteral("en"), noon);
    EXPECT_EQ(output.jobId, "design");
    EXPECT_EQ(output.charsPerLine, 48);
    // The checks below match substrings, so a label and its amount can share a line without the
    // test knowing the column layout.
    const QStringList lines = textOf(output);
    for (const char* expected :
         {"Brevano", "1 Sample Street, Istanbul", "Wi-Fi: misafir", "BILL", "A-1024", "VAT 10%"})
        EXPECT_TRUE(lines.filter(QString::fromUtf8(expected)).size() > 0) << expected;
    EXPECT_FALSE(lines.filter(QStringLiteral("Remaining")).isEmpty());
    // A bill still has an amount open, so it shows what remains; change belongs to the receipt
    // further down.
    EXPECT_TRUE(lines.filter(QStringLiteral("Change")).isEmpty());

    // The branch's own texts, a receipt's payments, the narrow paper and a switched-off part.
    Branch branch;
    branch.name = QStringLiteral("Lezzet Durağı");
    branch.address = QStringLiteral("Moda Cad. 5, Kadıköy");
    branch.taxOffice = QStringLiteral("Kadıköy");
    branch.taxNo = QStringLiteral("9876543210");
    settings.showTaxes = false;
    const PreviewOutput receipt = designerSampleOutput(PrintJobKind::receipt, settings, PaperWidth::mm58,
                                                       branch, QStringLiteral("tr"), noon);
    EXPECT_EQ(receipt.charsPerLine, 32);
    // The raw lines are measured here, padding included, because 58 mm paper has 32 columns.
    for (const PrintLine& line : receipt.lines)
        EXPECT_LE(line.text.size(), 32);
    const QStringList turkish = textOf(receipt);
    for (const char* expected :
         {"Lezzet Durağı", "Moda Cad. 5, Kadıköy", "Kadıköy 9876543210", "TAHSİLAT FİŞİ", "Para Üstü"})
        EXPECT_TRUE(turkish.filter(QString::fromUtf8(expected)).size() > 0) << expected;
    EXPECT_TRUE(turkish.filter(QStringLiteral("KDV")).isEmpty());
}

TEST(DesignerSampleTest, AKitchenTicketShowsTheTableNotesAndNoPrices)
{
    const PreviewOutput output =
        designerSampleOutput(PrintJobKind::kitchen, defaultTemplateSettings(PrintJobKind::kitchen),
                             PaperWidth::mm80, std::nullopt, QStringLiteral("en"), noon);
    const QStringList lines = textOf(output);
    for (const char* expected : {"KITCHEN", "Table 5", "No onions", "Spicy", "12:05"})
        EXPECT_TRUE(lines.filter(QString::fromUtf8(expected)).size() > 0) << expected;
    // The sample's amounts must not leak into a kitchen ticket; one of them stands for all.
    EXPECT_TRUE(lines.filter(QStringLiteral("640")).isEmpty());
}
