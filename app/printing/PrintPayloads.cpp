/*
 * Writes small JSON objects through JsonWriter and turns a received JSON object into a
 * ForwardedPrintJob. Reading is strict about types: a wrong one throws FormatError naming the
 * field, so a caller gets a complete job or none at all.
 */
#include "printing/PrintPayloads.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonWriter.h"
#include "data/tables/ProductsTable.h"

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
    // A missing key and an explicit null give the same empty result, while an empty string passes
    // through as a present id.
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
    // Without a chosen language the key is left out, not written as null.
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

ForwardedPrintJob forwardedPrintJobFromJson(const QJsonObject& object)
{
    ForwardedPrintJob job;
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    // The kind is not compared with the known codes: an unfamiliar non-empty text is accepted and
    // kept as it came.
    if (!kind.isString() || kind.toString().isEmpty())
        throw FormatError(QStringLiteral("Hatalı JSON alanı"), QStringLiteral("kind"));
    job.kind = kind.toString();
    job.routeId = optionalId(object, QStringLiteral("routeId"));
    job.printerId = optionalId(object, QStringLiteral("printerId"));
    job.jobId = optionalId(object, QStringLiteral("jobId"));
    const QJsonValue payload = object.value(QStringLiteral("payload"));
    // Absence and null both become an empty object; an array, a text or a number ends in the throw
    // below.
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
