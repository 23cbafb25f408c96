/*
 * Converts single JSON values to plain types for callers that have already looked them up; the
 * path serves only the error. Each reader first handles an absent value, then checks the type,
 * then converts. A mismatch ends in fail(), which does not return, so the conversions can rely on
 * the type.
 */
#include "core/json/RecordReader.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonReader.h"

#include <cmath>

namespace {

// QJsonObject gives Undefined for a missing member, so this covers both a missing and a null one.
bool absent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

} // namespace

RecordReader::RecordReader(QString message)
    : m_message(std::move(message))
{
}

void RecordReader::fail(const QString& path) const { throw FormatError(m_message, path); }

qint64 RecordReader::number(const QJsonValue& value, const QString& path) const
{
    if (absent(value))
        return 0;
    if (!value.isDouble())
        fail(path);
    // Read directly because a double would round large integers: 9007199254740993 would become
    // 9007199254740992.
    if (json::isJsonInteger(value))
        return value.toInteger();
    const double d = value.toDouble();
    // The negated comparison also rejects NaN, and the bound keeps the cast below within the range
    // of qint64.
    if (!(std::fabs(d) < 9e18))
        fail(path);
    // Truncates towards zero: 2.9 gives 2 and -2.9 gives -2.
    return qint64(std::trunc(d));
}

QString RecordReader::text(const QJsonValue& value, const QString& path, const QString& fallback) const
{
    if (absent(value))
        return fallback;
    if (!value.isString())
        fail(path);
    return value.toString();
}

QJsonArray RecordReader::array(const QJsonValue& value, const QString& path) const
{
    if (absent(value))
        return {};
    if (!value.isArray())
        fail(path);
    return value.toArray();
}

QJsonObject RecordReader::object(const QJsonValue& value, const QString& path) const
{
    if (absent(value))
        return {};
    if (!value.isObject())
        fail(path);
    return value.toObject();
}
