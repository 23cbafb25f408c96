/*
 * Checks that the data loaded for a printed bill agrees with the priced ticket snapshot. The test
 * builds a ticket through the service, runs the loader, and compares rows, totals, VAT and
 * quantities with a snapshot taken afterwards, with no write in between.
 */
#include "pos/TicketPrintDataSource.h"

#include "PosFixture.h"

namespace {

class TicketPrintDataSourceTest : public PosFixture
{
};

} // namespace

TEST_F(TicketPrintDataSourceTest, BillsPrintThePricedSnapshot)
{
    const QString ticket = openTable(table1);
    const QString line = ok(m_service->addCartItem(std::nullopt, kebab, ticket, userId, std::nullopt,
                                                   Quantity(2000), {modifier(QStringLiteral("Kaşar"), 500)}));
    add(ticket, ayran);
    ok(m_service->sendToKitchen(ticket, userId));
    ok(m_service->correctItem(line, TicketItemKind::gift, Quantity(1000), std::nullopt, userId));
    ok(m_service->setDiscount(ticket, Money(500), std::nullopt, userId));

    const std::optional<TicketPrintData> data = awaitTask(ticketPrintDataLoader(*m_service)(ticket));
    ASSERT_TRUE(data);
    const TicketSnapshot loaded = snapshot(ticket);
    EXPECT_EQ(data->ticket, loaded.ticket);
    EXPECT_EQ(data->items, loaded.items);
    EXPECT_EQ(data->modifierNames.value(line), QStringList{QStringLiteral("Kaşar")});
    // Two kebabs at 25000 + 500 less one gift leave 25500, plus one ayran at 3000; the discount of
    // 500 is not taken off here.
    EXPECT_EQ(data->subtotal, Money(25500 + 3000));
    EXPECT_EQ(data->giftTotal, Money(25500));
    EXPECT_EQ(data->ticketTotal(), loaded.totals.total());
    EXPECT_EQ(data->vatByRate.value(800), loaded.totals.taxByRate.at(800).tax());
    EXPECT_EQ(data->vatByRate.value(1000), loaded.totals.taxByRate.at(1000).tax());
    EXPECT_EQ(data->effectiveQuantity.value(line), Quantity(1000));
    // An unknown ticket gives an empty result, not an error.
    EXPECT_FALSE(awaitTask(ticketPrintDataLoader(*m_service)(QStringLiteral("nope"))).has_value());
}
