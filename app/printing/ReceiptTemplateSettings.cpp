/*
 * Converts a receipt template to and from its JSON body and supplies the built-in values. Reading
 * starts from given defaults and overwrites a field only when its key holds a usable value, so an
 * incomplete body still gives full settings. Writing uses a fixed key order, which lets two
 * templates be compared by their bytes. A new field therefore needs a line in both the writer and
 * the reader: without the first it is not stored and its changes go unnoticed, without the second
 * it falls back to the default on load.
 */
#include "printing/ReceiptTemplateSettings.h"

#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "printing/PrintJobCodes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Only a real JSON boolean counts; the number 1 or the string "true" leaves the field as the
// caller set it.
void readBool(const QJsonObject& object, const char* key, bool& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool())
        field = value.toBool();
}

void readSize(const QJsonObject& object, const char* key, ReceiptTextSize& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return;
    // An unknown code gives no value, so "huge", for example, keeps the default size instead of
    // failing the whole template.
    if (const std::optional<ReceiptTextSize> size = enumByCodeOrNull<ReceiptTextSize>(value.toString()))
        field = *size;
}

// The plain text form of an element that is not a string: digits, true, false, null.
QString plainText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Double:
        if (json::isJsonInteger(value))
            return QString::number(value.toInteger());
        // Seventeen significant digits identify a double exactly, at the cost of long forms: 0.1
        // comes out as 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    // Reached only for a type value outside the enum; the cases above cover its members.
    return {};
}

void readLines(const QJsonObject& object, const char* key, QStringList& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        return;
    // The list is replaced as a whole, not merged: an empty array removes the default lines, while
    // a missing key or another type keeps them.
    QStringList lines;
    for (const QJsonValue& element : value.toArray())
        lines.append(plainText(element));
    field = lines;
}

} // namespace

ReceiptTemplateSettings defaultTemplateSettings(const QString& kind)
{
    ReceiptTemplateSettings settings;
    // A kitchen ticket gets taller, bold item lines and a title doubled in both directions; the
    // other settings stay at the struct's initial values.
    if (kind == PrintJobKind::kitchen) {
        settings.titleSize = ReceiptTextSize::large;
        settings.itemSize = ReceiptTextSize::tall;
        settings.itemBold = true;
    }
    return settings;
}

QByteArray templateSettingsToJson(const ReceiptTemplateSettings& s)
{
    JsonWriter writer;
    writer.beginObject();
    writer.key(QStringLiteral("showBusinessName")).value(s.showBusinessName);
    writer.key(QStringLiteral("showAddress")).value(s.showAddress);
    writer.key(QStringLiteral("showTaxNo")).value(s.showTaxNo);
    writer.key(QStringLiteral("businessNameSize")).value(enumCode(s.businessNameSize));
    writer.key(QStringLiteral("titleSize")).value(enumCode(s.titleSize));
    writer.key(QStringLiteral("headerLines")).value(s.headerLines);
    writer.key(QStringLiteral("showTicketNo")).value(s.showTicketNo);
    writer.key(QStringLiteral("showDate")).value(s.showDate);
    writer.key(QStringLiteral("showWaiter")).value(s.showWaiter);
    writer.key(QStringLiteral("showCustomer")).value(s.showCustomer);
    writer.key(QStringLiteral("showModifiers")).value(s.showModifiers);
    writer.key(QStringLiteral("showNotes")).value(s.showNotes);
    writer.key(QStringLiteral("showTaxes")).value(s.showTaxes);
    writer.key(QStringLiteral("showPayments")).value(s.showPayments);
    writer.key(QStringLiteral("itemSize")).value(enumCode(s.itemSize));
    writer.key(QStringLiteral("itemBold")).value(s.itemBold);
    writer.key(QStringLiteral("totalSize")).value(enumCode(s.totalSize));
    writer.key(QStringLiteral("footerLines")).value(s.footerLines);
    writer.key(QStringLiteral("separator")).value(s.separator);
    writer.key(QStringLiteral("bottomFeed")).value(s.bottomFeed);
    writer.key(QStringLiteral("blocks")).beginArray();
    for (const TemplateBlock& block : s.blocks)
        writeTemplateBlock(writer, block);
    writer.endArray();
    writer.endObject();
    return writer.take();
}

ReceiptTemplateSettings templateSettingsFromJson(const QJsonObject& object,
                                                 const ReceiptTemplateSettings& defaults)
{
    ReceiptTemplateSettings s = defaults;
    readBool(object, "showBusinessName", s.showBusinessName);
    readBool(object, "showAddress", s.showAddress);
    readBool(object, "showTaxNo", s.showTaxNo);
    readSize(object, "businessNameSize", s.businessNameSize);
    readSize(object, "titleSize", s.titleSize);
    readLines(object, "headerLines", s.headerLines);
    readBool(object, "showTicketNo", s.showTicketNo);
    readBool(object, "showDate", s.showDate);
    readBool(object, "showWaiter", s.showWaiter);
    readBool(object, "showCustomer", s.showCustomer);
    readBool(object, "showModifiers", s.showModifiers);
    readBool(object, "showNotes", s.showNotes);
    readBool(object, "showTaxes", s.showTaxes);
    readBool(object, "showPayments", s.showPayments);
    readSize(object, "itemSize", s.itemSize);
    readBool(object, "itemBold", s.itemBold);
    readSize(object, "totalSize", s.totalSize);
    readLines(object, "footerLines", s.footerLines);
    const QJsonValue separator = object.value(QStringLiteral("separator"));
    // The size is in UTF-16 units: an empty text, "--" or a character outside the Basic
    // Multilingual Plane (two units) keeps the default separator.
    if (separator.isString() && separator.toString().size() == 1)
        s.separator = separator.toString();
    const QJsonValue bottomFeed = object.value(QStringLiteral("bottomFeed"));
    // Whole numbers are pulled into 0..5 instead of being refused: 9 becomes 5 and -2 becomes 0.
    // Other values keep the default.
    if (json::isJsonInteger(bottomFeed))
        s.bottomFeed = int(qBound(qint64(0), bottomFeed.toInteger(), qint64(5)));
    const QJsonValue blocks = object.value(QStringLiteral("blocks"));
    if (blocks.isArray()) {
        // An array that is present replaces the default blocks. Elements that give no block are
        // skipped, so if none is readable the list ends up empty, which stands for the default
        // section order.
        s.blocks.clear();
        for (const QJsonValue& element : blocks.toArray()) {
            if (std::optional<TemplateBlock> block = templateBlockFromJson(element))
                s.blocks.append(std::move(*block));
        }
    }
    return s;
}

bool sameTemplateSettings(const ReceiptTemplateSettings& a, const ReceiptTemplateSettings& b)
{
    return templateSettingsToJson(a) == templateSettingsToJson(b);
}
