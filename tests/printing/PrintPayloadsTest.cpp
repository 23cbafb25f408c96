#include "printing/PrintPayloads.h"

#include "QStringPrinter.h"
#include "core/errors/FormatError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(PrintPayloadsTest, PayloadsKeepTheirKeysAndOrder)
{
    EXPECT_EQ(ticketPrintPayload("t1"), R"({"ticketId":"t1"})");
    EXPECT_EQ(ticketPrintPayload("t1", QStringLiteral("en")), R"({"ticketId":"t1","locale":"en"})");
    EXPECT_EQ(customerPrintPayload("c1"), R"({"customerId":"c1"})");
    EXPECT_EQ(workPeriodPrintPayload("w1"), R"({"workPeriodId":"w1"})");

    SalesSummary summary;
    summary.revenue = Money(1250);
    summary.tickets = 2;
    summary.channels[size_t(SalesChannel::dineIn)] = {2, Money(1250)};
    summary.platforms = {{"Yemeksepeti", 3, 1, 0, Money::zero}};
    summary.products = {{"Çay", Quantity(1500), Money(1250)}};
    EXPECT_EQ(salesSummaryPrintPayload(summary, 10, 20, 15),
              QByteArray(R"({"from":10,"to":20,"printedAt":15,"revenue":1250,"tickets":2,)"
                         R"("channels":{"dineIn":[2,1250],"takeaway":[0,0],"delivery":[0,0],"online":[0,0]},)"
                         R"("onlineReceived":0,"onlineRefused":0,"platforms":[["Yemeksepeti",3,1,0,0]],)"
                         R"("products":[["Çay",1500,1250]]})"));
}

TEST(PrintPayloadsTest, ForwardedJobsAreReadStrictly)
{
    const auto read = [](const char* json) {
        return forwardedPrintJobFromJson(QJsonDocument::fromJson(QByteArray(json)).object());
    };
    const ForwardedPrintJob full = read(
        R"({"kind":"KITCHEN","routeId":"r","printerId":null,"payload":{"items":[],"ticketNo":"5"},"jobId":"j"})");
    EXPECT_EQ(full.kind, "KITCHEN");
    EXPECT_EQ(full.routeId, QStringLiteral("r"));
    EXPECT_EQ(full.printerId, std::nullopt);
    EXPECT_EQ(full.jobId, QStringLiteral("j"));
    EXPECT_EQ(QJsonDocument::fromJson(full.payloadJson).object().value("ticketNo").toString(), "5");
    EXPECT_EQ(read(R"({"kind":"TEST"})").payloadJson, "{}");
    for (const char* bad : {R"({})", R"({"kind":""})", R"({"kind":5})", R"({"kind":"BILL","payload":[1]})",
                            R"({"kind":"BILL","jobId":7})"})
        EXPECT_THROW((void)read(bad), FormatError) << bad;
}
