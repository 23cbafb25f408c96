/*
 * Turns a finished sales summary into one JSON object for printing, copying totals without
 * recomputing them. Money goes out as integer minor units and quantities as integer thousandths,
 * so no value is rounded here.
 */
#include "reports/SalesSummaryPrintPayload.h"

#include "core/json/JsonWriter.h"

QByteArray salesSummaryPrintPayload(const SalesSummary& summary, qint64 from, qint64 to, qint64 printedAt)
{
    JsonWriter writer;
    writer.beginObject();
    writer.key(QStringLiteral("from")).value(from);
    writer.key(QStringLiteral("to")).value(to);
    writer.key(QStringLiteral("printedAt")).value(printedAt);
    writer.key(QStringLiteral("revenue")).value(summary.revenue.amountMinor());
    writer.key(QStringLiteral("tickets")).value(summary.tickets);
    writer.key(QStringLiteral("channels")).beginObject();
    // Walks the enum rather than the sales, so a channel without tickets still gets its key, with
    // a pair holding ticket count, then amount.
    for (const EnumEntry<SalesChannel>& channel : enumEntries<SalesChannel>()) {
        const ChannelTotals& totals = summary.channel(channel.value);
        writer.key(QString::fromLatin1(channel.name))
            .beginArray()
            .value(totals.tickets)
            .value(totals.amount.amountMinor())
            .endArray();
    }
    writer.endObject();
    writer.key(QStringLiteral("onlineReceived")).value(summary.onlineReceived);
    writer.key(QStringLiteral("onlineRefused")).value(summary.onlineRefused);
    writer.key(QStringLiteral("platforms")).beginArray();
    for (const PlatformSales& platform : summary.platforms) {
        // One array spans both statements: name, received, refused, tickets, revenue. The values
        // carry no keys, so their order is the format.
        writer.beginArray().value(platform.name).value(platform.received).value(platform.refused);
        writer.value(platform.tickets).value(platform.revenue.amountMinor()).endArray();
    }
    writer.endArray();
    writer.key(QStringLiteral("products")).beginArray();
    // Positional too: name, quantity, amount; a quantity of 1.5 is written as 1500.
    for (const ItemSales& product : summary.products)
        writer.beginArray()
            .value(product.name)
            .value(product.quantity.milli())
            .value(product.amount.amountMinor())
            .endArray();
    writer.endArray();
    writer.endObject();
    return writer.take();
}
