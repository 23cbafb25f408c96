/*
 * Reads a SqlValue as a number, a text or a hash by switching on its kind. kind() is the index of
 * the variant's active alternative, so the enumerators and the alternatives must keep the same
 * order. Each case calls the exact accessor of its own kind, which is why std::get does not throw
 * here.
 */
#include "data/SqlValue.h"

#include "data/Utf8Text.h"

#include <QHashFunctions>
#include <QLocale>

#include <cmath>

qint64 SqlValue::toInteger() const
{
    switch (kind()) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        return integer();
    case Kind::Real: {
        const double value = real();
        // NaN has no integer counterpart, and casting it is undefined in C++.
        if (std::isnan(value))
            return 0;
        return static_cast<qint64>(std::trunc(value));
    }
    case Kind::Text:
        // Surrounding white space is dropped, so " 42 " gives 42; text that is not an integer as a
        // whole gives 0.
        return text().trimmed().toLongLong();
    case Kind::Blob:
        return blob().trimmed().toLongLong();
    case Kind::Bool:
        return boolean() ? 1 : 0;
    }
    return 0;
}

double SqlValue::toReal() const
{
    switch (kind()) {
    case Kind::Null:
        return 0.0;
    case Kind::Integer:
        // Beyond 2^53 a double can't hold every integer, so large values may be rounded.
        return static_cast<double>(integer());
    case Kind::Real:
        return real();
    case Kind::Text:
        return text().trimmed().toDouble();
    case Kind::Blob:
        return blob().trimmed().toDouble();
    case Kind::Bool:
        return boolean() ? 1.0 : 0.0;
    }
    return 0.0;
}

QString SqlValue::toText() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Text:
        return text();
    case Kind::Blob:
        return textFromUtf8(blob());
    case Kind::Bool:
        return boolean() ? QStringLiteral("1") : QStringLiteral("0");
    // Integers and reals arrive here; they read the same in both forms, unlike null, blobs and
    // booleans.
    default:
        return toString();
    }
}

QString SqlValue::toString() const
{
    switch (kind()) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Integer:
        return QString::number(integer());
    case Kind::Real:
        // No decimal point is forced: 2.0 becomes "2", 0.1 stays "0.1".
        return QString::number(real(), 'g', QLocale::FloatingPointShortest);
    case Kind::Text:
        return text();
    case Kind::Blob:
        return QString::fromLatin1(blob().toHex());
    case Kind::Bool:
        return boolean() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

// The kind's number goes into the hash, so integer 1 and true, which are unequal, are told apart.
// Equal values share a kind and so a hash, as QHash requires.
size_t qHash(const SqlValue& value, size_t seed) noexcept
{
    switch (value.kind()) {
    case SqlValue::Kind::Null:
        return qHashMulti(seed, 0);
    case SqlValue::Kind::Integer:
        return qHashMulti(seed, 1, value.integer());
    case SqlValue::Kind::Real:
        return qHashMulti(seed, 2, value.real());
    case SqlValue::Kind::Text:
        return qHashMulti(seed, 3, value.text());
    case SqlValue::Kind::Blob:
        return qHashMulti(seed, 4, value.blob());
    case SqlValue::Kind::Bool:
        return qHashMulti(seed, 5, value.boolean());
    }
    return seed;
}
