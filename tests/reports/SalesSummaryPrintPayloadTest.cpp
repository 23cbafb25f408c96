/*
 * Compares the print payload byte for byte with the expected JSON, so key order, number units and
 * unescaped UTF-8 text are all part of the format.
 */
#include "reports/SalesSummaryPrintPayload.h"

#include <gtest/gtest.h>

TEST(SalesSummaryPrintPayloadTest, KeepsItsKeysInOrderWithMoneyInMinorUnitsAndQuantitiesInThousandths)
{
    SalesSummary summary;
    summary.revenue = Money(1250);
    summary.tickets = 2;
    // Only dine-in is filled; the other channels must still be written, as [0,0].
    summary.channels[size_t(SalesChannel::dineIn)] = {2, Money(1250)};
    summary.platforms = {{"Yemeksepeti", 3, 1, 0, Money::zero}};
    summary.products = {{"Çay", Quantity(1500), Money(1250)}};
    EXPECT_EQ(salesSummaryPrintPayload(summary, 10, 20, 15),
              QByteArray(R"({"from":10,"to":20,"printedAt":15,"revenue":1250,"tickets":2,)"
                         R"("channels":{"dineIn":[2,1250],"takeaway":[0,0],"delivery":[0,0],"online":[0,0]},)"
                         R"("onlineReceived":0,"onlineRefused":0,"platforms":[["Yemeksepeti",3,1,0,0]],)"
                         R"("products":[["Çay",1500,1250]]})"));
}
