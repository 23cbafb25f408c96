#include "printing/PrintPayloads.h"

#include "core/errors/FormatError.h"
#include "data/tables/ProductsTable.h"
#include "printing/JsonWriter.h"

namespace {

QByteArray singleKey(const char* key, const QString& value)
{
    JsonWriter writer;
    writer.beginObject().key(QString::fromLatin1(key)).value(value).endObject();
    return writer.take();
}

std::optional<QString> optionalId(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw FormatError(QStringLiteral("Hatalı JSON alanı"), key);
    return value.toString();
}

} // namespace

QByteArray ticketPrintPayload(const QString& ticketId, const std::optional<QString>& locale)
{
    JsonWriter writer;
    writer.beginObject().key(QStringLiteral("ticketId")).value(ticketId);
    if (locale)
        writer.key(QStringLiteral("locale")).value(*locale);
    writer.endObject();
    return writer.take();
}

QByteArray customerPrintPayload(const QString& customerId) { return singleKey("customerId", customerId); }

QByteArray workPeriodPrintPayload(const QString& workPeriodId)
{
    return singleKey("workPeriodId", workPeriodId);
}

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
        writer.beginArray().value(platform.name).value(platform.received).value(platform.refused);
        writer.value(platform.tickets).value(platform.revenue.amountMinor()).endArray();
    }
    writer.endArray();
    writer.key(QStringLiteral("products")).beginArray();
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

ForwardedPrintJob forwardedPrintJobFromJson(const QJsonObject& object)
{
    ForwardedPrintJob job;
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    if (!kind.isString() || kind.toString().isEmpty())
        throw FormatError(QStringLiteral("Hatalı JSON alanı"), QStringLiteral("kind"));
    job.kind = kind.toString();
    job.routeId = optionalId(object, QStringLiteral("routeId"));
    job.printerId = optionalId(object, QStringLiteral("printerId"));
    job.jobId = optionalId(object, QStringLiteral("jobId"));
    const QJsonValue payload = object.value(QStringLiteral("payload"));
    if (payload.isUndefined() || payload.isNull()) {
        job.payloadJson = QByteArrayLiteral("{}");
    } else if (payload.isObject()) {
        JsonWriter writer;
        writer.value(payload);
        job.payloadJson = writer.take();
    } else {
        throw FormatError(QStringLiteral("Hatalı JSON alanı"), QStringLiteral("payload"));
    }
    return job;
}
