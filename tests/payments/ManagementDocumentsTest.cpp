/*
 * Checks the Z report and the customer account statement row by row against expected text. A
 * record is read from JSON or filled in by hand, handed to its builder with a PrintContext that
 * sets the language, and flattened by printedLines into one string per row. Rows with a label and
 * a value are padded to 48 characters, so a changed label, amount or width fails the same check.
 * Amounts are in minor units: 150000 prints as TL1.500,00 in Turkish.
 */
#include "payments/ManagementDocuments.h"

#include "core/errors/FormatError.h"
#include "printing/PrintedLines.h"
#include "printing/QStringPrinter.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// "@FROM@" and "@TO@" stand for 09:00 and 23:00 local time on 1 May 2024.
QJsonObject object(const char* json)
{
    // The placeholders must be filled before parsing, since the raw text is not valid JSON. Text
    // that fails to parse yields an empty object and no error, so a typo in a literal shows up as
    // missing fields.
    return QJsonDocument::fromJson(QByteArray(json)
                                       .replace("@FROM@", QByteArray::number(localMs(2024, 5, 1, 9, 0)))
                                       .replace("@TO@", QByteArray::number(localMs(2024, 5, 1, 23, 0))))
        .object();
}

// Revenue 150000 is the sum of the payments (100000 + 50000) and of the channels (120000 + 30000),
// and the average is 150000 / 10 tickets. The difference is counted 108000 less expected 108500.
// Changing a figure here means changing the matching row below.
const char* closedDay =
    R"({"zNo":7,"from":@FROM@,"to":@TO@,"openedBy":"Ayşe","closedBy":"Mehmet",
    "revenue":150000,"tickets":10,"guests":25,"average":15000,"discount":2000,"gift":0,
    "payments":[{"name":"Nakit","kind":"CASH","amount":100000},{"name":"Kart","kind":"CARD","amount":50000}],
    "collections":[{"name":"Nakit","amount":3000}],
    "adjustments":{"WASTE":{"count":1,"amount":500},"VOID":{"count":2,"amount":4000}},
    "cash":{"opening":10000,"sales":100000,"collections":3000,"in":0,"out":1500,"expected":108500,
            "counted":108000,"difference":-500,"foreignStore":2000},
    "movements":[],
    "channels":{"dineIn":{"tickets":8,"revenue":120000},"takeaway":{"tickets":0,"revenue":0},
                "delivery":{"tickets":2,"revenue":30000},"online":{"tickets":0,"revenue":0}},
    "platforms":[],"foreignCash":{"USD":5000}})";

// Compares whole rows, so padding counts; the searches in the joined text match any fragment.
bool has(const QStringList& lines, const QString& row) { return lines.contains(row); }

} // namespace

TEST(ManagementDocumentsTest, TheZReportPrintsTheFrozenFigures)
{
    const QStringList lines = printedLines(buildZReportPrintout(
        ZReport::fromJson(object(closedDay)), std::nullopt, PrintContext(QStringLiteral("tr"))));
    const QString joined = lines.join('\n');
    // Titles are centred with the half space dropped: (48 - 11) / 2 gives the 18 spaces before "Z
    // RAPORU #7". Foreign takings (2000) and cash out (1500) are positive in the record but print
    // with a minus.
    for (const QString& row : QStringList{QString(18, ' ') + "Z RAPORU #7",
                                          "Başlangıç" + QString(25, ' ') + "1.5.2024 09:00",
                                          "Bitiş" + QString(29, ' ') + "1.5.2024 23:00",
                                          "Açan" + QString(40, ' ') + "Ayşe",
                                          "Kapatan" + QString(35, ' ') + "Mehmet",
                                          "Adisyon" + QString(39, ' ') + "10",
                                          "Kişi" + QString(42, ' ') + "25",
                                          "Ortalama adisyon" + QString(24, ' ') + "TL150,00",
                                          "İndirim" + QString(34, ' ') + "TL20,00",
                                          "İptal (2)" + QString(32, ' ') + "TL40,00",
                                          "Zayi (1)" + QString(34, ' ') + "TL5,00",
                                          "Masa (8)" + QString(30, ' ') + "TL1.200,00",
                                          "Paket servis (2)" + QString(24, ' ') + "TL300,00",
                                          "CİRO" + QString(34, ' ') + "TL1.500,00",
                                          "Nakit" + QString(33, ' ') + "TL1.000,00",
                                          "Kart" + QString(36, ' ') + "TL500,00",
                                          "Tahsilat: Nakit" + QString(26, ' ') + "TL30,00",
                                          "Açılış kasası" + QString(27, ' ') + "TL100,00",
                                          "Nakit satış" + QString(27, ' ') + "TL1.000,00",
                                          "Dövizle alınan (karşılığı)" + QString(14, ' ') + "-TL20,00",
                                          "Nakit tahsilat" + QString(27, ' ') + "TL30,00",
                                          "Kasa çıkış" + QString(30, ' ') + "-TL15,00",
                                          "Beklenen nakit" + QString(24, ' ') + "TL1.085,00",
                                          "Beklenen USD" + QString(30, ' ') + "$50,00",
                                          "Sayılan nakit" + QString(25, ' ') + "TL1.080,00",
                                          "Fark" + QString(37, ' ') + "-TL5,00",
                                          QString(15, ' ') + "MALİ DEĞERİ YOKTUR"})
        EXPECT_TRUE(has(lines, row)) << row.toStdString() << "\n" << joined.toStdString();
    // Gift, takeaway, cash in and platforms are zero or empty in the record, and such rows are
    // left out instead of printing as TL0,00.
    EXPECT_FALSE(joined.contains("İkram"));
    EXPECT_FALSE(joined.contains("Gel-al"));
    EXPECT_FALSE(joined.contains("Kasa giriş"));
    EXPECT_FALSE(joined.contains("PLATFORM"));
    // The void row comes before the waste row whatever the stored order.
    EXPECT_LT(joined.indexOf("İptal (2)"), joined.indexOf("Zayi (1)"));
}

TEST(ManagementDocumentsTest, AMinimalRecordReadsAsZerosAndAWrongTypeFails)
{
    // Missing keys are not an error: absent amounts become 0, an absent name a dash, absent lists
    // empty. A fraction of a minor unit is cut off, 250.75 to 250, where rounding would give 251.
    const ZReport record = ZReport::fromJson(object(R"({"zNo":7,"revenue":250.75})"));
    EXPECT_EQ(record.zNo, 7);
    EXPECT_EQ(record.revenue, 250);
    EXPECT_EQ(record.openedBy, "—");
    EXPECT_TRUE(record.payments.isEmpty());
    const QStringList lines =
        printedLines(buildZReportPrintout(record, std::nullopt, PrintContext(QStringLiteral("en"))));
    for (const QString& row :
         QStringList{"Opening cash" + QString(30, ' ') + "TL0.00", "Cash sales" + QString(32, ' ') + "TL0.00",
                     "Expected cash" + QString(29, ' ') + "TL0.00"})
        EXPECT_TRUE(has(lines, row)) << row.toStdString();
    // With no counted figure there is no count row, so an uncounted drawer does not look like one
    // counted at zero.
    EXPECT_FALSE(lines.join('\n').contains("Counted"));
    // A key holding null is told apart from an absent key: hasCashKey sees it, while cashValue
    // still returns no amount.
    const ZReport nullCount = ZReport::fromJson(object(R"({"cash":{"counted":null,"difference":null}})"));
    EXPECT_TRUE(nullCount.hasCashKey("counted"));
    EXPECT_FALSE(nullCount.cashValue("counted").has_value());
    // Each text gives one key the wrong JSON type: string for number, object for array, array for
    // object, number for string. These must throw, as reading them as defaults would hide a
    // damaged record.
    for (const char* bad :
         {R"({"revenue":"10"})", R"({"payments":{}})", R"({"channels":[]})", R"({"openedBy":5})"})
        EXPECT_THROW((void)ZReport::fromJson(object(bad)), FormatError) << bad;
}

TEST(ManagementDocumentsTest, TheStatementListsChargesAndCollectionsWithTheBalance)
{
    CustomerAccount account;
    account.customer.name = QStringLiteral("Demir Ltd");
    account.customer.phone = QStringLiteral("0212");
    account.customer.taxOffice = QStringLiteral("Kadıköy");
    account.customer.taxNo = QStringLiteral("123");
    account.customer.creditLimit = 100000;
    // Charges and collections both carry a positive amount; the type decides the side it counts
    // on.
    const auto transaction = [](const QString& type, qint64 amount, std::optional<QString> ticket,
                                std::optional<QString> methodId, std::optional<QString> description) {
        AccountTransaction t;
        t.type = type;
        t.amount = amount;
        t.ticketId = ticket;
        t.methodId = methodId;
        t.description = description;
        t.createdAt = localMs(2024, 5, 1, 15, 30);
        return t;
    };
    // One row for each way of naming an entry: by the ticket's number, by its description, by the
    // payment method's name, and by "Tahsilat" alone when the method id is not in the list passed
    // in. Charges total 60000 and collections 25000, which leaves a balance of 35000 marked B.
    account.transactions = {transaction("DEBIT", 50000, "t1", std::nullopt, std::nullopt),
                            transaction("DEBIT", 10000, std::nullopt, std::nullopt, QStringLiteral("Devir")),
                            transaction("CREDIT", 20000, std::nullopt, "m1", std::nullopt),
                            transaction("CREDIT", 5000, std::nullopt, "deleted", std::nullopt)};
    account.ticketNumbers.insert("t1", "A-9");
    PaymentMethod cash;
    cash.id = QStringLiteral("m1");
    cash.name = QStringLiteral("Nakit");
    const QStringList lines = printedLines(buildAccountStatementPrintout(
        account, {cash}, std::nullopt, PrintContext(QStringLiteral("tr")), localMs(2024, 5, 1, 15, 30)));
    const QString joined = lines.join('\n');
    for (const QString& row : QStringList{
             QString(18, ' ') + "CARİ EKSTRE", "Cari" + QString(35, ' ') + "Demir Ltd",
             "Telefon" + QString(37, ' ') + "0212", "Vergi / TC No" + QString(24, ' ') + "Kadıköy 123",
             "1.5.2024 A-9" + QString(28, ' ') + "TL500,00", "1.5.2024 Devir" + QString(26, ' ') + "TL100,00",
             "1.5.2024 Tahsilat Nakit" + QString(16, ' ') + "-TL200,00",
             "1.5.2024 Tahsilat" + QString(23, ' ') + "-TL50,00",
             "Toplam Borç" + QString(29, ' ') + "TL600,00",
             "Toplam Tahsilat" + QString(24, ' ') + "-TL250,00", "BAKİYE" + QString(32, ' ') + "TL350,00 B",
             "Kredi Limiti" + QString(26, ' ') + "TL1.000,00"})
        EXPECT_TRUE(has(lines, row)) << row.toStdString() << "\n" << joined.toStdString();

    // Collections now reach 65000 against charges of 60000. The balance of -5000 prints without a
    // minus sign, as TL50.00 with the credit mark Cr.
    account.transactions.append(transaction("CREDIT", 40000, std::nullopt, std::nullopt, std::nullopt));
    const QStringList credit = printedLines(buildAccountStatementPrintout(
        account, {}, std::nullopt, PrintContext(QStringLiteral("en")), localMs(2024, 5, 1, 15, 30)));
    EXPECT_TRUE(has(credit, "BALANCE" + QString(31, ' ') + "TL50.00 Cr"));
    account.transactions.removeLast();
    // With 35000 in place of 40000 both sides are 60000, and a zero balance carries neither mark.
    account.transactions.append(transaction("CREDIT", 35000, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_TRUE(has(printedLines(buildAccountStatementPrintout(account, {}, std::nullopt,
                                                               PrintContext(QStringLiteral("en")), 0)),
                    "BALANCE" + QString(35, ' ') + "TL0.00"));
}
