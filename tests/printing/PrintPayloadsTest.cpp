/*
 * Checks the JSON that print requests store and the reading of jobs forwarded by another device.
 * Written payloads are compared as exact text, while reading must accept absent optional fields
 * and throw on wrong types.
 */
#include "printing/PrintPayloads.h"

#include "QStringPrinter.h"
#include "core/errors/FormatError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(PrintPayloadsTest, PayloadsKeepTheirKeysAndOrder)
{
    EXPECT_EQ(ticketPrintPayload("t1"), R"({"ticketId":"t1"})");
    // The locale is written just when one is given, and after the id. An object that sorts its
    // keys would put it first and fail here.
    EXPECT_EQ(ticketPrintPayload("t1", QStringLiteral("en")), R"({"ticketId":"t1","locale":"en"})");
    EXPECT_EQ(customerPrintPayload("c1"), R"({"customerId":"c1"})");
    EXPECT_EQ(workPeriodPrintPayload("w1"), R"({"workPeriodId":"w1"})");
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
    // An explicit null reads the same as an absent field.
    EXPECT_EQ(full.printerId, std::nullopt);
    EXPECT_EQ(full.jobId, QStringLiteral("j"));
    EXPECT_EQ(QJsonDocument::fromJson(full.payloadJson).object().value("ticketNo").toString(), "5");
    // A job without a payload gets an empty object, so later code can parse it like the others.
    EXPECT_EQ(read(R"({"kind":"TEST"})").payloadJson, "{}");
    // In turn: no kind, an empty kind, a numeric kind, a payload that is an array, and a numeric
    // job id. Wrong types are refused, not converted.
    for (const char* bad : {R"({})", R"({"kind":""})", R"({"kind":5})", R"({"kind":"BILL","payload":[1]})",
                            R"({"kind":"BILL","jobId":7})"})
        EXPECT_THROW((void)read(bad), FormatError) << bad;
}
