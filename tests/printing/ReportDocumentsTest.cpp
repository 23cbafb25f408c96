/*
 * Builds the sales summary and the printer test page, renders them to plain text rows and compares
 * those rows with the expected paper. The rows are padded to the paper width, 48 columns unless 58
 * mm is asked for, so the runs of spaces in the expectations are part of the layout. Payload
 * amounts are in hundredths and quantities in thousandths. Missing payload keys count as zero,
 * whereas values of the wrong type or shape have to fail.
 */
#include "printing/ReportDocuments.h"

#include "PrintedLines.h"
#include "QStringPrinter.h"
#include "core/errors/FormatError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// "@FROM@", "@TO@" and "@PRINTED@" stand for 1 May 2024 00:00, 2 May 00:00 and 1 May 15:30, local time.
QJsonObject reportPayload(const char* json)
{
    // The markers stand unquoted where numbers belong, so they have to be replaced before parsing;
    // left in place they would make the JSON invalid and the object empty. Going through local
    // time keeps the printed dates the same in any time zone.
    return QJsonDocument::fromJson(QByteArray(json)
                                       .replace("@FROM@", QByteArray::number(localMs(2024, 5, 1, 0, 0)))
                                       .replace("@TO@", QByteArray::number(localMs(2024, 5, 2, 0, 0)))
                                       .replace("@PRINTED@", QByteArray::number(localMs(2024, 5, 1, 15, 30))))
        .object();
}

Branch branch()
{
    Branch b;
    b.name = QStringLiteral("Moda Şube");
    return b;
}

} // namespace

TEST(ReportDocumentsTest, TheSalesSummaryPrintsChannelsPlatformsAndProducts)
{
    const QStringList lines = printedLines(buildSalesSummaryPrintout(
        reportPayload(
            R"({"from":@FROM@,"to":@TO@,"printedAt":@PRINTED@,"revenue":125050,"tickets":12,
                   "channels":{"dineIn":[8,90000],"takeaway":[2,10050],"delivery":[0,0],"online":[2,25000.9]},
                   "onlineReceived":3,"onlineRefused":0,
                   "platforms":[["Yemeksepeti",3,1,2,25000]],
                   "products":[["Çay",2500,5000],["Döner",1000.7,20000]]})"),
        branch(), PrintContext(QStringLiteral("tr"))));
    const QString joined = lines.join('\n');
    // Seven spaces centre the nine characters in 24 columns, half the paper, as fits double-width
    // text: (24 - 9) / 2 rounded down. The report title below is centred in the full 48, (48 - 12)
    // / 2 = 18.
    EXPECT_EQ(lines.mid(0, 2), (QStringList{QString(7, ' ') + "Moda Şube", "<feed 1>"}));
    EXPECT_TRUE(lines.contains(QString(18, ' ') + "SATIŞ RAPORU"));
    EXPECT_TRUE(lines.contains("Başlangıç" + QString(25, ' ') + "1.5.2024 00:00"));
    // The range runs to 2 May 00:00 but the page is printed at 15:30 on 1 May. The earlier of the
    // two is shown as the end.
    EXPECT_TRUE(lines.contains("Bitiş" + QString(29, ' ') + "1.5.2024 15:30"));
    // Quantity 2500 prints as 2.5 and amount 5000 as 50,00. Fractions below the smallest unit are
    // cut off, not rounded: 1000.7 prints as 1x, and 25000.9 for the online channel below as
    // 250,00.
    EXPECT_TRUE(lines.contains("2.5x Çay" + QString(33, ' ') + "TL50,00"));
    EXPECT_TRUE(lines.contains("1x Döner" + QString(32, ' ') + "TL200,00"));
    // The platform entry holds 3 received, 1 refused or cancelled and 2 that count as sales. The 2
    // goes next to the name, the other two on a row of their own.
    for (const QString& row : QStringList{
             "Masa (8)" + QString(32, ' ') + "TL900,00", "Gel-al (2)" + QString(30, ' ') + "TL100,50",
             "Paket servis (0)" + QString(26, ' ') + "TL0,00", "Online (2)" + QString(30, ' ') + "TL250,00",
             "Gelen online sipariş" + QString(27, ' ') + "3", "ONLİNE PLATFORMLAR",
             "Yemeksepeti (2)" + QString(25, ' ') + "TL250,00", "3 gelen - 1 red/iptal",
             "Adisyon" + QString(39, ' ') + "12", "CİRO" + QString(34, ' ') + "TL1.250,50",
             QString(15, ' ') + "MALİ DEĞERİ YOKTUR"})
        EXPECT_TRUE(lines.contains(row)) << row.toStdString() << "\n" << joined.toStdString();
    // A refused count of zero prints no row, unlike a channel without sales, which keeps its row
    // with (0).
    EXPECT_FALSE(joined.contains("Reddedilen"));
}

TEST(ReportDocumentsTest, AnEmptySummaryPrintsZerosAndABadOneFails)
{
    // Neither a payload nor a branch is needed. The four channels still print with zeros, while
    // the online details without content are left out.
    const QStringList lines = printedLines(
        buildSalesSummaryPrintout(QJsonObject(), std::nullopt, PrintContext(QStringLiteral("en"))));
    for (const char* channel : {"Dine-in (0)", "Takeaway (0)", "Delivery (0)", "Online (0)"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [channel](const QString& line) {
            return line.startsWith(channel);
        })) << channel;
    }
    EXPECT_FALSE(lines.join('\n').contains("Online orders received"));
    EXPECT_FALSE(lines.join('\n').contains("ONLINE PLATFORMS"));
    // In order: a product entry that is too short, a string where a number belongs, an array where
    // an object belongs, and a string quantity inside an otherwise complete entry.
    for (const char* bad : {R"({"products":[["Tea"]]})", R"({"revenue":"10"})", R"({"channels":[1]})",
                            R"({"products":[["Tea","1",5]]})"}) {
        EXPECT_THROW((void)buildSalesSummaryPrintout(reportPayload(bad), std::nullopt, PrintContext()),
                     FormatError)
            << bad;
    }
}

TEST(ReportDocumentsTest, TheTestPageShowsThePrinterASampleAndARuler)
{
    // The ruler has one character per column, 32 on 58 mm and 48 on 80 mm paper, with "+" at the
    // fives and the tens digit at the tens. Counting on paper shows where a printer really wraps.
    EXPECT_EQ(testPageRuler(PaperWidth::mm58), "....+....1....+....2....+....3..");
    const QString ruler80 = testPageRuler(PaperWidth::mm80);
    EXPECT_EQ(ruler80.size(), 48);
    EXPECT_TRUE(ruler80.endsWith("4....+..."));
    Printer printer;
    printer.name = QStringLiteral("Mutfak");
    printer.connection = QStringLiteral("TCP");
    printer.address = QStringLiteral("192.168.1.40:9100");
    printer.paperWidth = 80;
    printer.codepage = QStringLiteral("CP857");
    const Printout page =
        buildTestPage(printer, PrintContext(QStringLiteral("en")), localMs(2024, 5, 1, 15, 30));
    EXPECT_FALSE(page.openDrawer);
    // The whole page is compared, so an added, missing or reordered row fails as well.
    EXPECT_EQ(printedLines(page),
              (QStringList{"       TEST PAGE", QString(48, '='), "Name" + QString(38, ' ') + "Mutfak",
                           "Connection" + QString(17, ' ') + "TCP 192.168.1.40:9100",
                           "Paper" + QString(38, ' ') + "80 mm", "Code page" + QString(34, ' ') + "CP857",
                           "Date" + QString(30, ' ') + "5/1/2024 15:30", QString(48, '-'),
                           QString(11, ' ') + "Turkish: çğıöşü ÇĞİÖŞÜ TL", QString(48, '-'), ruler80}));
    // The width is given twice, in the printer and to the renderer, and the two must agree. Two
    // spaces centre the twelve characters in 16 columns, half of 32.
    printer.paperWidth = 58;
    EXPECT_EQ(
        printedLines(buildTestPage(printer, PrintContext(QStringLiteral("tr")), 0), PaperWidth::mm58).first(),
        "  TEST SAYFASI");
}
