/*
 * Builds bills and receipts from hand-made ticket data, turns them into lines of text and compares
 * whole rows with their exact spacing. The helpers supply one sample ticket, the names to look up
 * and a print() shortcut; each test changes a copy of them and checks which rows appear, in what
 * order, and whether the cash drawer opens. Nothing is read from a database, so the totals given
 * to the builder are set by hand and must agree with each other.
 */
#include "printing/BillDocument.h"

#include "PrintedLines.h"
#include "QStringPrinter.h"
#include "printing/PrintJobCodes.h"

#include <gtest/gtest.h>

namespace {

// Quantities are in thousandths, so 2000 prints as "2x". The id is the key under which ticket()
// files the line's modifiers, remaining quantity and amount, and the product id is derived from
// it: "i1" gives "prod-i1".
TicketItem line(const QString& id,
                const QString& name,
                qint64 quantity,
                const QString& kind = QStringLiteral("NORMAL"))
{
    TicketItem item;
    item.id = id;
    item.productId = QStringLiteral("prod-") + id;
    item.productNameSnapshot = name;
    item.quantity = quantity;
    item.kind = kind;
    return item;
}

// Amounts are in hundredths: 10000 prints as TL100.00. Leave the change out for a payment that
// gives none back.
Payment payment(const QString& method, qint64 amount, std::optional<qint64> change = std::nullopt)
{
    Payment p;
    p.methodId = method;
    p.amount = amount;
    p.change = change;
    return p;
}

PaymentMethod method(const QString& id, const QString& name, const QString& kind)
{
    PaymentMethod m;
    m.id = id;
    m.name = name;
    m.kind = kind;
    return m;
}

// Soup 2 × 50 with lemon, kebab 1 of 2 voided (1 × 120), ayran fully voided; 10 % VAT.
TicketPrintData ticket()
{
    TicketPrintData data;
    data.ticket.ticketNo = QStringLiteral("A-42");
    data.ticket.tableId = QStringLiteral("table-1");
    data.ticket.waiterId = QStringLiteral("user-1");
    // The void is a row of its own with a negative quantity. The builder does not have to net it
    // against the kebab, since the remaining quantities are set below.
    data.items = {line("i1", "Çorba", 2000), line("i2", "Kebap", 2000), line("i3", "Ayran", 1000),
                  line("v1", "Kebap", -1000, "VOID")};
    data.items[0].portionNameSnapshot = QStringLiteral("Büyük");
    data.modifierNames.insert("i1", {QStringLiteral("Limon")});
    // These decide what is printed, not the quantities of the items: the kebab was ordered as 2000
    // and prints as "1x", and the ayran with 0 gets no row.
    data.effectiveQuantity = {{"i1", Quantity(2000)}, {"i2", Quantity(1000)}, {"i3", Quantity(0)}};
    data.lineAmount = {{"i1", Money(10000)}, {"i2", Money(12000)}, {"i3", Money(0)}};
    // The sum of the remaining lines: 10000 + 12000 + 0.
    data.subtotal = Money(22000);
    // Rates are in hundredths of a percent, so 1000 is 10 %. The 20 % entry holds no tax and must
    // not be printed.
    data.vatByRate = {{1000, Money(2000)}, {2000, Money(0)}};
    return data;
}

BillLookups lookups()
{
    BillLookups l;
    l.paymentMethods = {method("cash", "Nakit", "CASH"), method("card", "Kredi Kartı", "CARD"),
                        method("old", "Eski Yöntem", "CARD")};
    l.tableName = QStringLiteral("Bahçe 4");
    l.waiterName = QStringLiteral("Ayşe");
    l.printedAt = localMs(2024, 5, 1, 15, 30);
    return l;
}

// Prints without a branch, so no business header precedes the title. A test that needs a branch or
// the drawer flag calls buildBillOrReceipt() itself.
QStringList print(const TicketPrintData& data,
                  const QString& kind,
                  const QString& locale = QStringLiteral("tr"),
                  const BillLookups& with = lookups())
{
    return printedLines(buildBillOrReceipt(data, kind, std::nullopt, defaultTemplateSettings(kind), with,
                                           PrintContext(locale)));
}

// Compares whole rows, leading and inner spaces included, so a shifted column fails too. For a
// mere part of a text, search the joined lines instead.
bool contains(const QStringList& lines, const QString& row) { return lines.contains(row); }

} // namespace

TEST(BillDocumentTest, ABillShowsTheRemainingLinesTaxesAndTotal)
{
    const QStringList lines = print(ticket(), PrintJobKind::bill);
    const QString joined = lines.join('\n');
    // Rows are 48 characters wide. The title has 7, so (48 - 7) / 2 rounds down to 20 spaces
    // before it; label, gap and value of the rows below add up to 48 as well.
    EXPECT_TRUE(contains(lines, QString(20, ' ') + "ADİSYON")) << joined.toStdString();
    EXPECT_TRUE(contains(lines, "Masa" + QString(37, ' ') + "Bahçe 4"));
    EXPECT_TRUE(contains(lines, "Adisyon No" + QString(34, ' ') + "A-42"));
    EXPECT_TRUE(contains(lines, "Tarih" + QString(29, ' ') + "1.5.2024 15:30"));
    EXPECT_TRUE(contains(lines, "Garson" + QString(38, ' ') + "Ayşe"));
    EXPECT_TRUE(contains(lines, "2x Çorba (Büyük)" + QString(24, ' ') + "TL100,00"));
    EXPECT_TRUE(contains(lines, "   + Limon"));
    EXPECT_TRUE(contains(lines, "1x Kebap" + QString(32, ' ') + "TL120,00"));
    EXPECT_FALSE(joined.contains("Ayran"));
    // Without a discount or gift the subtotal would only repeat the total, so it is left out.
    EXPECT_FALSE(joined.contains("Ara toplam"));
    EXPECT_TRUE(contains(lines, "KDV %10" + QString(34, ' ') + "TL20,00"));
    EXPECT_FALSE(joined.contains("KDV %20"));
    EXPECT_TRUE(contains(lines, "TOPLAM" + QString(34, ' ') + "TL220,00"));
    EXPECT_FALSE(joined.contains("Kalan"));
    EXPECT_FALSE(buildBillOrReceipt(ticket(), PrintJobKind::bill, std::nullopt,
                                    defaultTemplateSettings(PrintJobKind::bill), lookups(), PrintContext())
                     .openDrawer);
}

TEST(BillDocumentTest, DiscountsGiftsAndPartPaymentsShowTheirRows)
{
    TicketPrintData data = ticket();
    data.discountTotal = Money(2000);
    data.giftTotal = Money(1500);
    // Given out of order to show that the rows are printed by rising rate: 1.5, 10, 20.
    data.vatByRate = {{2000, Money(300)}, {150, Money(10)}, {1000, Money(1000)}};
    // No lookup knows "gone", so its row is labelled "-" but its 500 still counts as paid.
    data.payments = {payment("card", 10000), payment("gone", 500)};
    const QStringList lines = print(data, PrintJobKind::bill, QStringLiteral("en"));
    const QString joined = lines.join('\n');
    const qsizetype subtotal = lines.indexOf("Subtotal" + QString(32, ' ') + "TL220.00");
    // indexOf() gives -1 for a missing row, and mid() below would then start at the wrong place;
    // hence the ASSERT.
    ASSERT_GE(subtotal, 0) << joined.toStdString();
    // Taking the five rows after the subtotal as one block also checks their order and that
    // nothing stands between them.
    EXPECT_EQ(
        lines.mid(subtotal + 1, 5),
        (QStringList{"Complimentary" + QString(28, ' ') + "TL15.00",
                     "Discount" + QString(32, ' ') + "-TL20.00", "VAT 1.5%" + QString(34, ' ') + "TL0.10",
                     "VAT 10%" + QString(34, ' ') + "TL10.00", "VAT 20%" + QString(35, ' ') + "TL3.00"}));
    // 22000 less the discount of 2000. The gift of 1500 has its own row but does not lower the
    // total.
    EXPECT_TRUE(contains(lines, "TOTAL" + QString(35, ' ') + "TL200.00"));
    EXPECT_TRUE(contains(lines, "Kredi Kartı" + QString(29, ' ') + "TL100.00"));
    EXPECT_TRUE(contains(lines, "-" + QString(41, ' ') + "TL5.00"));
    // The total of 20000 less both payments, 10000 + 500, leaves 9500.
    EXPECT_TRUE(contains(lines, "Remaining" + QString(32, ' ') + "TL95.00"));
}

TEST(BillDocumentTest, AReceiptShowsChangeAndOpensTheDrawerOnlyForCash)
{
    TicketPrintData data = ticket();
    // Together 22000, the whole total, so nothing remains. The change of 2000 is kept beside the
    // cash amount and is not taken off it.
    data.payments = {payment("card", 2000), payment("cash", 20000, 2000)};
    const Printout cash =
        buildBillOrReceipt(data, PrintJobKind::receipt, std::nullopt,
                           defaultTemplateSettings(PrintJobKind::receipt), lookups(), PrintContext());
    // One cash payment among others is enough, even when a card payment comes first.
    EXPECT_TRUE(cash.openDrawer);
    const QStringList lines = printedLines(cash);
    EXPECT_TRUE(contains(lines, QString(17, ' ') + "TAHSİLAT FİŞİ"));
    EXPECT_TRUE(contains(lines, "Para Üstü" + QString(32, ' ') + "TL20,00"));
    EXPECT_FALSE(lines.join('\n').contains("Kalan"));

    data.payments = {payment("card", 22000)};
    BillLookups translated = lookups();
    translated.methodNames.insert("card", QStringLiteral("Credit card"));
    // Keyed by product id, not by line id. The portion has no translation here and stays "Büyük"
    // in the row below.
    translated.productNames.insert("prod-i1", QStringLiteral("Soup"));
    // The ticket still has its table id; a missing table name alone makes the row say "Takeaway".
    translated.tableName.reset();
    const Printout card = buildBillOrReceipt(data, PrintJobKind::receipt, std::nullopt,
                                             defaultTemplateSettings(PrintJobKind::receipt), translated,
                                             PrintContext(QStringLiteral("en"), false));
    EXPECT_FALSE(card.openDrawer);
    const QStringList english = printedLines(card);
    EXPECT_TRUE(contains(english, "Credit card" + QString(29, ' ') + "TL220.00"));
    EXPECT_TRUE(contains(english, "2x Soup (Büyük)" + QString(25, ' ') + "TL100.00"));
    EXPECT_TRUE(contains(english, "Table" + QString(35, ' ') + "Takeaway"));
    EXPECT_FALSE(english.join('\n').contains("Change"));
}

TEST(BillDocumentTest, TheBranchAndDeliveryDetailsFillTheHeaderAndInfoRows)
{
    Branch branch;
    branch.name = QStringLiteral("Lokanta");
    branch.address = QStringLiteral("Moda Cd. 1");
    branch.taxNo = QStringLiteral("1234567890");
    TicketPrintData data = ticket();
    // The reverse of the case above: the lookups still name a table, but without a table id the
    // ticket prints as "Paket".
    data.ticket.tableId.reset();
    data.ticket.deliveryName = QStringLiteral("Ali");
    data.ticket.deliveryPhone = QStringLiteral("0555");
    data.ticket.deliveryAddress = QStringLiteral("Bağdat Cd.");
    const QStringList lines = printedLines(buildBillOrReceipt(data, PrintJobKind::bill, branch,
                                                              defaultTemplateSettings(PrintJobKind::bill),
                                                              lookups(), PrintContext()));
    // The branch name is centred in 24 columns instead of 48, as large type takes double width:
    // (24 - 7) / 2 gives 8. The other two rows have 10 characters and get (48 - 10) / 2 = 19.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QString(8, ' ') + "Lokanta", QString(19, ' ') + "Moda Cd. 1",
                                            QString(19, ' ') + "1234567890"}));
    EXPECT_TRUE(contains(lines, "Masa" + QString(39, ' ') + "Paket"));
    EXPECT_TRUE(contains(lines, "Cari" + QString(41, ' ') + "Ali"));
    EXPECT_TRUE(contains(lines, "Telefon" + QString(37, ' ') + "0555"));
    EXPECT_TRUE(contains(lines, "Adres" + QString(33, ' ') + "Bağdat Cd."));
    // Both decimals are kept when needed, while 150 printed as "1.5%" and 1000 as "10%" above:
    // trailing zeros are dropped.
    EXPECT_EQ(vatRateLabel(825, PrintContext(QStringLiteral("en"))), "VAT 8.25%");
}
