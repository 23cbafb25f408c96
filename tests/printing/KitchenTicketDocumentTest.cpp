/*
 * Builds kitchen tickets from job payloads and compares the printed lines on 58 mm paper. The
 * payload supplies the order, the route its title, the template settings choose the parts and the
 * separator, and the lookups add names that the payload does not hold. Title and table are printed
 * at double width, so they wrap and centre within 16 columns, while the rows below use all 32.
 * Expected lines therefore spell out their padding.
 */
#include "printing/KitchenTicketDocument.h"

#include "PrintedLines.h"
#include "QStringPrinter.h"
#include "core/errors/FormatError.h"
#include "printing/PrintJobCodes.h"

#include <QDateTime>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// "SENT" stands for 01:13 local time on 15 November 2023.
QJsonObject payload(const char* json)
{
    // SENT has no quotes in the test data, so it has to become a number before the text is valid
    // JSON. Using local time keeps the expected 01:13 the same in every time zone.
    return QJsonDocument::fromJson(
               QByteArray(json).replace("SENT", QByteArray::number(localMs(2023, 11, 15, 1, 13))))
        .object();
}

PrintRoute route(const QString& name)
{
    PrintRoute r;
    r.id = QStringLiteral("r1");
    r.name = name;
    return r;
}

// Lays the ticket out and returns its lines. The defaults are a Turkish ticket with no route, the
// standard kitchen template and no looked-up names.
QStringList print(const char* json,
                  const std::optional<PrintRoute>& on = std::nullopt,
                  const QString& locale = QStringLiteral("tr"),
                  ReceiptTemplateSettings settings = defaultTemplateSettings(PrintJobKind::kitchen),
                  KitchenJobLookups lookups = {})
{
    return printedLines(buildKitchenTicket(payload(json), on, settings, lookups, PrintContext(locale)),
                        PaperWidth::mm58);
}

} // namespace

TEST(KitchenTicketDocumentTest, AnUpdateForATablePrintsTitleTableRowsAndLines)
{
    KitchenJobLookups lookups;
    // The payload has only the user's id, so the waiter's name has to come from the lookups.
    lookups.waiterName = QStringLiteral("Ayşe");
    const QStringList lines = print(
        R"({"ticketNo":"A-12","table":"Bahçe 4","type":"DINE_IN","deliveryName":null,"deliveryPhone":null,
            "userId":"u1","sentAt":SENT,"event":"ORDER_UPDATED","items":[
            {"productId":"p1","name":"Kuzu şiş","portion":"Büyük","quantity":1500,"note":"az pişmiş",
             "modifiers":["Acılı","Soğansız"]}]})",
        route(QStringLiteral("Bar")), QStringLiteral("tr"), defaultTemplateSettings(PrintJobKind::kitchen),
        lookups);
    // The title is too long for 16 columns and wraps after "SİPARİŞ". Its 13 characters leave 3
    // free columns, which puts one space in front. Modifiers come before the note, both indented
    // by the 5 characters of "1.5x ".
    EXPECT_EQ(lines,
              (QStringList{" BAR - SİPARİŞ", "  GÜNCELLENDİ", "  Masa Bahçe 4", QString(32, '='),
                           "Adisyon No" + QString(18, ' ') + "A-12", "Garson" + QString(22, ' ') + "Ayşe",
                           "Saat" + QString(23, ' ') + "01:13", QString(32, '-'), "1.5x Kuzu şiş (Büyük)",
                           "     + Acılı", "     + Soğansız", "     * az pişmiş", QString(32, '-')}));
}

TEST(KitchenTicketDocumentTest, TakeawayCancellationsAndMissingValues)
{
    // Ticket number, type, table and time are left out here, and the note is empty, to show how
    // each gap is printed.
    const char* cancelled =
        R"({"event":"ORDER_CANCELLED","deliveryName":"Ali","deliveryPhone":"0555","items":[
        {"productId":"p1","name":"Pide","quantity":2000,"cancelled":true,"note":""}]})";
    const QStringList turkish = print(cancelled);
    // A ticket without a table is headed as takeaway. The first line has exactly 16 characters, so
    // it gets no margin.
    EXPECT_EQ(turkish.mid(0, 3), (QStringList{"MUTFAK - SİPARİŞ", "     İPTAL", "     PAKET"}));
    // A missing ticket number keeps its row and shows a dash, whereas a missing time drops the row
    // altogether.
    EXPECT_TRUE(turkish.contains("Adisyon No" + QString(21, ' ') + "-"));
    EXPECT_TRUE(turkish.contains("Cari" + QString(25, ' ') + "Ali"));
    EXPECT_TRUE(turkish.contains("Telefon" + QString(21, ' ') + "0555"));
    EXPECT_FALSE(turkish.join('|').contains("Saat"));
    // A cancelled line is marked twice, by the minus sign and by the word, so it cannot be
    // mistaken for a new order.
    EXPECT_TRUE(turkish.contains("-2x İPTAL Pide"));
    EXPECT_FALSE(turkish.join('|').contains("* "));

    const QStringList english = print(cancelled, std::nullopt, QStringLiteral("en"));
    EXPECT_EQ(english.mid(0, 3), (QStringList{"KITCHEN - ORDER", "   CANCELLED", "    TAKEAWAY"}));
    EXPECT_TRUE(english.contains("-2x VOID Pide"));
    EXPECT_TRUE(english.contains("Account" + QString(22, ' ') + "Ali"));
}

TEST(KitchenTicketDocumentTest, TheTemplateShapesTheTicket)
{
    ReceiptTemplateSettings settings = defaultTemplateSettings(PrintJobKind::kitchen);
    settings.separator = QStringLiteral("~");
    settings.showModifiers = false;
    settings.showTicketNo = false;
    settings.headerLines = {QStringLiteral("SICAK")};
    settings.footerLines = {QStringLiteral("son")};
    settings.bottomFeed = 2;
    KitchenJobLookups lookups;
    // The looked-up name replaces the one in the payload, which is why "Kuzu şiş" does not appear
    // below.
    lookups.productNames.insert(QStringLiteral("p1"), QStringLiteral("Lamb skewer"));
    const Printout printout = buildKitchenTicket(
        payload(
            R"({"table":"5","event":"ORDER_CREATED","items":[{"productId":"p1","name":"Kuzu şiş","quantity":1000,
                   "modifiers":["Acılı"],"note":"çabuk"}]})"),
        std::nullopt, settings, lookups, PrintContext(QStringLiteral("en"), false));
    EXPECT_FALSE(printout.openDrawer);
    // With the ticket number switched off and no waiter or time, no rows are left between the
    // first two separators. Modifiers are gone but the note stays, and a created order has only
    // the station in its title.
    EXPECT_EQ(printedLines(printout, PaperWidth::mm58),
              (QStringList{QString(13, ' ') + "SICAK", "    KITCHEN", "    Table 5", QString(32, '~'),
                           QString(32, '~'), "1x Lamb skewer", "   * çabuk", QString(32, '~'),
                           QString(14, ' ') + "son", "<feed 2>"}));
    // By default kitchen items print bold and tall.
    const Printout plain =
        buildKitchenTicket(payload(R"({"items":[{"productId":"p","quantity":1000}]})"), std::nullopt,
                           defaultTemplateSettings(PrintJobKind::kitchen), {}, PrintContext());
    // The item is searched for by type, as its position depends on which parts the template prints
    // before it.
    const auto item = std::find_if(plain.blocks.begin(), plain.blocks.end(), [](const PrintBlock& block) {
        return std::holds_alternative<ItemBlock>(block);
    });
    // Stops the test here if no item was found, because the next lines read through the iterator.
    ASSERT_NE(item, plain.blocks.end());
    EXPECT_TRUE(std::get<ItemBlock>(*item).bold);
    EXPECT_EQ(std::get<ItemBlock>(*item).size, ReceiptTextSize::tall);
    // The quantity is required and its absence is an error, while the ticket above was built from
    // an item without a name.
    EXPECT_THROW(buildKitchenTicket(payload(R"({"items":[{"name":"no quantity"}]})"), std::nullopt,
                                    defaultTemplateSettings(PrintJobKind::kitchen), {}, PrintContext()),
                 FormatError);
}
