/*
 * Follows a sales summary through the export: the summary and a name lookup become nine typed
 * tables, and these are written as a PDF or an XLSX file named after the date range. The written
 * files are checked from outside, by running pdfinfo, pdftotext, pdftoppm and unzip, so those
 * programs have to be installed. The last tests make the target folder unusable and check that the
 * error names the problem and that nothing is left behind.
 */
#include "reports/ReportFiles.h"

#include "reports/ExportTables.h"
#include "reports/ReportExport.h"
#include "reports/ReportRange.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that is missing or takes longer than 30 seconds fails the test here. The caller
    // still goes on with whatever output there is, possibly none, so further failures may follow
    // from this one.
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    return process.readAllStandardOutput();
}

// A summary with a correction of -0.25 pieces worth -3.50 and `products` products.
SalesSummary summaryWith(int products)
{
    // Money counts hundredths and Quantity thousandths, so 123450 is 1234.50 and 1500 is 1.5. The
    // entries below are chosen so that each kind of name lookup also meets a case it cannot
    // resolve.
    SalesSummary s;
    s.revenue = Money(123450);
    s.tickets = 3;
    s.guests = 5;
    s.channels[size_t(SalesChannel::dineIn)] = ChannelTotals{3, Money(123450)};
    // "m-gone" has no entry in names(), and the collection has no method id at all. Both have to
    // end up as a dash.
    s.paymentsByMethod = {{QStringLiteral("m-cash"), Money(100000)},
                          {QStringLiteral("m-gone"), Money(23450)}};
    s.collectionsByMethod = {{QString(), Money(5000)}};
    // The number is padded to three digits, "Ürün 000" to "Ürün 149", so that a search for one
    // product does not also match another. The count decides how many pages the PDF needs.
    for (int i = 0; i < products; ++i)
        s.products.append(
            {QStringLiteral("Ürün %1").arg(i, 3, 10, QLatin1Char('0')), Quantity(1500), Money(1000 + i)});
    s.adjustmentLines.append({QStringLiteral("WASTE"), QStringLiteral("Ayran"), Quantity(-250), Money(-350),
                              0, std::nullopt, std::nullopt});
    // "ODD" is not a known kind of correction; its raw code is expected in the table.
    s.adjustmentLines.append({QStringLiteral("ODD"), QStringLiteral("Çay"), Quantity(2000), Money(400), 0,
                              QStringLiteral("u1"), std::nullopt});
    s.waiters.append({QStringLiteral("u1"), 2, 3, Money(1001), 1, 2 * 90'000});
    // No user and no tickets: the averages per ticket would divide by zero here, and the name has
    // nothing to look up.
    s.waiters.append({std::nullopt, 0, 0, Money::zero, 0, 0});
    s.days.append({QDate(2026, 12, 16).startOfDay().toMSecsSinceEpoch(), {}, 0, 0});
    return s;
}

NameLookup names()
{
    NameLookup lookup;
    lookup.methodNames.insert(QStringLiteral("m-cash"), QStringLiteral("Nakit"));
    lookup.userNames.insert(QStringLiteral("u1"), QStringLiteral("Ayşe"));
    return lookup;
}

// Both days appear in the expected file names and page headings, so changing the range means
// changing those texts too.
const SummaryRange decemberRange = dateRange(QDate(2026, 12, 1), QDate(2026, 12, 16));

} // namespace

TEST(ExportTablesTest, NineTablesWithTypedCellsAndNamesThatFallBack)
{
    // Nine tables come back even without data, in a fixed order. The checks below and the sheet
    // numbers in the workbook test rely on these positions.
    const QList<ExportTable> empty = buildExportTables(SalesSummary{}, NameLookup{}, AppLanguage::en);
    ASSERT_EQ(empty.size(), 9);
    EXPECT_EQ(empty[0].rows.size(), 6);
    EXPECT_EQ(empty[1].rows.size(), 6); // four channels and the two online rows
    for (int i = 2; i < 9; ++i)
        EXPECT_TRUE(empty[i].rows.isEmpty()) << empty[i].title.toStdString();

    const QList<ExportTable> tables = buildExportTables(summaryWith(2), names(), AppLanguage::en);
    const ExportTable& payments = tables[4];
    // Two payments and one collection share this table. Collections come after the payments and
    // are told apart by a prefix on the name.
    ASSERT_EQ(payments.rows.size(), 3);
    EXPECT_EQ(payments.rows[0][0].text, QStringLiteral("Nakit"));
    EXPECT_EQ(payments.rows[1][0].text, QStringLiteral("\u2014")); // a method no row has
    EXPECT_EQ(payments.rows[2][0].text, QStringLiteral("Collection: \u2014"));
    EXPECT_EQ(payments.rows[0][1], ExportCell::ofMoney(Money(100000)));

    const ExportTable& corrections = tables[7];
    EXPECT_EQ(corrections.rows[0][0].text, QStringLiteral("Waste"));
    // Quantities are texts without trailing zeros: -250 thousandths gives "-0.25" and 2000 gives
    // "2".
    EXPECT_EQ(corrections.rows[0][2].text, QStringLiteral("-0.25"));
    EXPECT_EQ(corrections.rows[1][0].text, QStringLiteral("ODD"));
    EXPECT_EQ(corrections.rows[1][2].text, QStringLiteral("2"));

    const ExportTable& waiters = tables[8];
    EXPECT_EQ(waiters.rows[0][0].text, QStringLiteral("Ayşe"));
    EXPECT_EQ(waiters.rows[0][3], ExportCell::ofMoney(Money(501))); // 10.01 / 2, half away from zero
    EXPECT_EQ(waiters.rows[0][5], ExportCell::ofInt(2));            // 90 s a ticket rounds to 2 min
    EXPECT_EQ(waiters.rows[1][0].text, QStringLiteral("\u2014"));
    // With no tickets the average is zero money, not an empty cell.
    EXPECT_EQ(waiters.rows[1][3], ExportCell::ofMoney(Money::zero));

    // Dates follow the language.
    EXPECT_EQ(tables[3].rows[0][0].text, QStringLiteral("12/16/2026"));
    EXPECT_EQ(buildExportTables(summaryWith(0), names(), AppLanguage::tr)[3].rows[0][0].text,
              QStringLiteral("16.12.2026"));
}

class ReportFilesTest : public ::testing::Test
{
protected:
    // None of these nested folders exists at first, so a successful write also shows that the
    // whole path gets created.
    QString folder() const { return m_dir.filePath(QStringLiteral("Belgeler/Brevano/Raporlar")); }
    // Each test has its own directory, which is removed together with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(ReportFilesTest, APdfFlowsOverPagesRepeatingTheHeaderAndNumberingThePages)
{
    // With 150 products one table is longer than a page, which forces the page breaks this test is
    // about.
    const QList<ExportTable> tables = buildExportTables(summaryWith(150), names(), AppLanguage::en);
    const Result<QString> written =
        writeReportPdf(folder(), AppLanguage::en, decemberRange, tables, QStringLiteral("Sales Report"));
    ASSERT_TRUE(written.ok()) << written.error().english.toStdString();
    EXPECT_EQ(written.value(), QDir(folder()).filePath(QStringLiteral("rapor_20261201-20261216.pdf")));

    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {written.value()}));
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    const int count = pages.captured(1).toInt();
    // A lower bound is enough here. The exact count is then held against the extracted pages and
    // the printed page numbers.
    EXPECT_GE(count, 3);
    EXPECT_TRUE(info.contains(QStringLiteral("A4"))) << info.toStdString();

    // pdftotext ends each page with a form feed, so splitting there gives one text per page.
    // Skipping empty parts removes the piece after the last form feed.
    const QStringList text =
        QString::fromUtf8(run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-layout"), written.value(), QStringLiteral("-")}))
            .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Fatal because the loop below indexes the pages up to the count pdfinfo gave.
    ASSERT_EQ(text.size(), count);
    const QString all = text.join(QLatin1Char(' ')).simplified();
    for (int page = 0; page < count; ++page) {
        SCOPED_TRACE(page);
        // Words as the reader sees them, spaces made single.
        const QString words = text[page].simplified();
        EXPECT_TRUE(words.startsWith(QStringLiteral("Sales Report 12/1/2026 \u2013 12/16/2026")));
        // The reader joins the foot's "n / N" into one word.
        EXPECT_TRUE(QString(words)
                        .remove(QLatin1Char(' '))
                        .endsWith(QStringLiteral("%1/%2").arg(page + 1).arg(count)))
            << words.toStdString();
    }
    // The product list continues on the next page under its header row again.
    EXPECT_TRUE(text[1].simplified().contains(QStringLiteral("Product Quantity Amount")));
    EXPECT_TRUE(all.contains(QStringLiteral("Ürün 000 1.5")));
    EXPECT_TRUE(all.contains(QStringLiteral("Ürün 149 1.5")));
    // The name, the signed quantity and the signed amount stand in one row, and the minus comes
    // before the currency sign.
    EXPECT_TRUE(all.contains(QStringLiteral("Waste Ayran -0.25 -₺3.50"))) << all.toStdString();
    // Tables without rows are left out, title included.
    EXPECT_FALSE(all.contains(QStringLiteral("Online platforms")));

    // The first page as a picture, kept with the screenshots when asked for.
    const QString shots = qEnvironmentVariable("BREVANO_SCREENSHOTS", m_dir.path());
    const QString picture = QDir(shots).filePath(QStringLiteral("report-pdf-page-1"));
    // With -singlefile the program adds no page number, so the name of the picture is known in
    // advance. At 72 dpi one point is one pixel, which makes an A4 page 595 by 842.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
         written.value(), picture});
    const QImage page(picture + QStringLiteral(".png"));
    EXPECT_EQ(page.size(), QSize(595, 842));
}

TEST_F(ReportFilesTest, AnEmptyRangeIsOnePageAndASecondExportReplacesTheFirst)
{
    const QList<ExportTable> tables = buildExportTables(SalesSummary{}, NameLookup{}, AppLanguage::tr);
    // The long report comes first, under the same range and thus the same file name, so the second
    // export has something larger to replace.
    ASSERT_TRUE(writeReportPdf(folder(), AppLanguage::tr, decemberRange,
                               buildExportTables(summaryWith(150), names(), AppLanguage::tr),
                               QStringLiteral("Satış Raporu"))
                    .ok());
    const Result<QString> written =
        writeReportPdf(folder(), AppLanguage::tr, decemberRange, tables, QStringLiteral("Satış Raporu"));
    ASSERT_TRUE(written.ok());
    const QString text =
        QString::fromUtf8(run(QStringLiteral("pdftotext"), {written.value(), QStringLiteral("-")}));
    // One form feed means one page, even though most tables have no rows.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1);
    EXPECT_TRUE(text.simplified().remove(QLatin1Char(' ')).endsWith(QStringLiteral("1/1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Özet"))); // the summary table always has rows
    // A product from the first export would show that the old content had survived.
    EXPECT_FALSE(text.contains(QStringLiteral("Ürün 000")));
    // Hidden files are listed too, so a temporary file left over from the writing would be
    // noticed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("rapor_20261201-20261216.pdf")});
}

TEST_F(ReportFilesTest, AWorkbookHoldsOneSheetPerTableWithNumbersAsNumbers)
{
    const Result<QString> written =
        writeReportXlsx(folder(), decemberRange, buildExportTables(summaryWith(2), names(), AppLanguage::en));
    ASSERT_TRUE(written.ok()) << written.error().english.toStdString();
    EXPECT_TRUE(written.value().endsWith(QStringLiteral("Brevano/Raporlar/rapor_20261201-20261216.xlsx")));
    // unzip -p writes a single entry to standard output, so the XML can be searched without
    // unpacking the workbook.
    const QString workbook = QString::fromUtf8(run(
        QStringLiteral("unzip"), {QStringLiteral("-p"), written.value(), QStringLiteral("xl/workbook.xml")}));
    QStringList sheets;
    const QRegularExpression sheet(QStringLiteral("<sheet name=\"([^\"]+)\""));
    for (auto match = sheet.globalMatch(workbook); match.hasNext();)
        sheets.append(match.next().captured(1));
    // Unlike the PDF, the workbook keeps a sheet for a table without rows, here "Online
    // platforms". The slashes of the corrections title have become dashes.
    EXPECT_EQ(sheets,
              (QStringList{QStringLiteral("Summary"), QStringLiteral("Sales channels"),
                           QStringLiteral("Online platforms"), QStringLiteral("Daily channel breakdown"),
                           QStringLiteral("Payment methods"), QStringLiteral("Top sellers"),
                           QStringLiteral("Category sales"), QStringLiteral("Void - gift - waste"),
                           QStringLiteral("Waiter performance")}));
    // Void / gift / waste: the waste of -3.50 is the number -3.5; texts are shared strings.
    const QString corrections =
        QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-p"), written.value(),
                                                        QStringLiteral("xl/worksheets/sheet8.xml")}));
    // Sheet 8 is the table at index 7. Row 1 holds the headers, so D2 is the amount of the first
    // correction, written as a plain number without currency or grouping.
    EXPECT_TRUE(corrections.contains(QStringLiteral("<c r=\"D2\"><v>-3.5</v></c>")))
        << corrections.toStdString();
    EXPECT_TRUE(corrections.contains(QStringLiteral("<c r=\"A2\" t=\"s\">")));
    const QString summary =
        QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-p"), written.value(),
                                                        QStringLiteral("xl/worksheets/sheet1.xml")}));
    // Revenue and tickets from the summary: 123450 hundredths become 1234.5 and the ticket count
    // stays a whole number.
    EXPECT_TRUE(summary.contains(QStringLiteral("<c r=\"B2\"><v>1234.5</v></c>"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("<c r=\"B3\"><v>3</v></c>")));
    EXPECT_TRUE(summary.contains(QStringLiteral("width=\"28.7109375\""))) << "first column 28 wide";
    const QString strings =
        QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-p"), written.value(),
                                                        QStringLiteral("xl/sharedStrings.xml")}));
    // Quantities are stored as text, so -0.25 is found among the shared strings while the amounts
    // are not.
    EXPECT_TRUE(strings.contains(QStringLiteral("-0.25")));
    EXPECT_TRUE(strings.contains(QStringLiteral("Average ticket")));
}

TEST_F(ReportFilesTest, SheetNamesAreCutTo31CharactersAndFreedOfForbiddenMarks)
{
    EXPECT_EQ(sheetNameOf(QStringLiteral("Daily channel breakdown")),
              QStringLiteral("Daily channel breakdown"));
    // Excel allows at most 31 characters in a sheet name, so the cut may fall inside a word:
    // "thirty-one" ends as "thi".
    EXPECT_EQ(sheetNameOf(QStringLiteral("A title that is longer than thirty-one")),
              QStringLiteral("A title that is longer than thi"));
    EXPECT_EQ(sheetNameOf(QStringLiteral("İptal / ikram / zayi")), QStringLiteral("İptal - ikram - zayi"));
}

TEST_F(ReportFilesTest, AFolderThatCannotBeMadeFailsWithItsNameAndLeavesNothing)
{
    // A file stands where the folder Brevano should be.
    QDir().mkpath(m_dir.filePath(QStringLiteral("Belgeler")));
    QFile blocker(m_dir.filePath(QStringLiteral("Belgeler/Brevano")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The empty file remains and occupies the name, so no directory can be created there or below
    // it.
    blocker.close();
    for (ReportFormat format : {ReportFormat::pdf, ReportFormat::xlsx}) {
        // The request carries the summary and the names rather than finished tables, so this goes
        // through the whole export for both formats.
        ReportExportRequest request{summaryWith(2), names(), AppLanguage::en,
                                    decemberRange,  format,  folder()};
        const Result<QString> written = writeSalesReport(request);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, QStringLiteral("EXPORT_FOLDER"));
        EXPECT_TRUE(written.error().english.contains(QStringLiteral("Belgeler/Brevano/Raporlar")));
    }
    // The blocker is still the only entry: the failed exports neither replaced it nor put anything
    // next to it.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("Belgeler")))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("Brevano")});
}

TEST_F(ReportFilesTest, AReadOnlyFolderIsRefusedBeforeAnythingIsWritten)
{
    // Permission bits do not stop root, so the refusal tested here could not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    ASSERT_TRUE(QDir().mkpath(folder()));
    // Reading and entering stay allowed, only creating files is denied. The folder exists and can
    // be listed, so a check for existence alone would not notice the problem.
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const Result<QString> written =
        writeReportXlsx(folder(), decemberRange, buildExportTables(summaryWith(2), names(), AppLanguage::en));
    // Restored ahead of the assertions, because a failed ASSERT leaves the test at once and the
    // folder would stay read-only during the clean-up.
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, QStringLiteral("EXPORT_FOLDER"));
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
