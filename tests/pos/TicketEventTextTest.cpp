/*
 * Checks the wording of ticket events by passing pairs of type and payload through
 * describeTicketEvent, once for each language. Rows are built in memory, with no database behind
 * them. The money formatter is fixed to the English locale, so amounts and decimal points come out
 * the same on every machine, in the Turkish texts too.
 */
#include "pos/TicketEventText.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

TicketEvent event(const char* type, const char* payload = nullptr)
{
    TicketEvent row;
    row.type = QString::fromLatin1(type);
    // Without a payload the field keeps its default, which lets a case tell an absent payload from
    // one that is present but has the wrong shape.
    if (payload)
        row.payloadJson = QString::fromUtf8(payload);
    return row;
}

TEST(TicketEventTextTest, EveryKindReadsInBothLanguages)
{
    const MoneyFormatter money = MoneyFormatter::forLocale(QLocale(QLocale::English));
    // Built with the same formatter that the code under test receives, so the cases check where
    // the amount stands in the sentence and not how money is formatted. 12550 must match the
    // amount in the PAYMENT payloads.
    const QString amount = money.formatMoney(Money(12550));
    struct Case
    {
        const char* type;
        const char* payload;
        QString english;
        QString turkish;
    };
    // For PAYMENT the customer decides the sentence: a name reads as charged to account, null as
    // payment taken. Quantities are in thousandths without trailing zeros, so 1500 reads 1.5 and
    // 2000 reads 2. A missing count reads as 0 and a missing table as a dash. A type without a
    // text of its own, such as SPLIT_DONE, comes back unchanged in both languages.
    const QList<Case> cases = {
        {"OPENED", R"({"table":"M-01","guests":2})", "Ticket opened", "Adisyon açıldı"},
        {"SENT_TO_KITCHEN", R"({"count":3})", "Sent to kitchen (3 items)", "Mutfağa gönderildi (3 kalem)"},
        {"SENT_TO_KITCHEN", nullptr, "Sent to kitchen (0 items)", "Mutfağa gönderildi (0 kalem)"},
        {"BILL_REQUESTED", nullptr, "Bill requested", "Hesap istendi"},
        {"BILL_CANCELLED", nullptr, "Bill request cancelled", "Hesap isteği geri alındı"},
        {"PAYMENT", R"({"amount":12550,"customer":"Ada"})", amount + " charged to account (Ada)",
         amount + " cariye aktarıldı (Ada)"},
        {"PAYMENT", R"({"amount":12550,"customer":null})", "Payment taken: " + amount,
         "Ödeme alındı: " + amount},
        {"CUSTOMER_SET", R"({"customer":"Ada"})", "Account selected: Ada", "Cari seçildi: Ada"},
        {"CUSTOMER_CLEARED", nullptr, "Account removed", "Cari kaldırıldı"},
        {"TABLE_MOVED", R"({"from":"M-01","to":"B-02"})", "Table moved: M-01 → B-02",
         "Masa taşındı: M-01 → B-02"},
        {"TABLE_MOVED", R"({"from":"M-01"})", "Table moved: M-01 → —", "Masa taşındı: M-01 → —"},
        {"MERGED_INTO", R"({"ticketNo":"A-7"})", "Merged into ticket A-7", "A-7 adisyonuna birleştirildi"},
        {"MERGED_FROM", R"({"ticketNo":"A-8","table":"M-02"})", "Ticket A-8 merged in",
         "A-8 adisyonu birleştirildi"},
        {"ITEMS_MOVED_OUT", R"({"count":2,"to":"B-01"})", "2 items moved to table B-01",
         "2 kalem B-01 masasına taşındı"},
        {"ITEMS_MOVED_IN", R"({"count":2,"from":"M-01"})", "2 items came from table M-01",
         "2 kalem M-01 masasından geldi"},
        {"ITEM_VOID", R"({"quantity":1500})", "Void: 1.5", "İptal: 1.5"},
        {"ITEM_VOID", R"({"quantity":2000})", "Void: 2", "İptal: 2"},
        {"ITEM_GIFT", R"({"quantity":1000})", "Complimentary: 1", "İkram: 1"},
        {"ITEM_WASTE", R"({"quantity":1000})", "Waste: 1", "Zayi: 1"},
        {"CLOSED", nullptr, "Ticket closed", "Adisyon kapandı"},
        {"CANCELLED", nullptr, "Ticket cancelled", "Adisyon iptal edildi"},
        {"SPLIT_DONE", nullptr, "SPLIT_DONE", "SPLIT_DONE"},
        // A payload that is not an object reads as an empty one.
        {"SENT_TO_KITCHEN", "[1,2]", "Sent to kitchen (0 items)", "Mutfağa gönderildi (0 kalem)"},
    };
    for (const Case& c : cases) {
        // Appending a null char pointer to a std::string is undefined, so a missing payload is
        // traced as empty text.
        SCOPED_TRACE(std::string(c.type) + " " + (c.payload ? c.payload : ""));
        // The flag selects the language: false gives English, true Turkish.
        EXPECT_EQ(describeTicketEvent(event(c.type, c.payload), false, money), c.english);
        EXPECT_EQ(describeTicketEvent(event(c.type, c.payload), true, money), c.turkish);
    }
}

} // namespace
