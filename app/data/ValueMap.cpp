/*
 * Keeps named values in a plain list, where lookups go through the linear scan of indexOf. insert
 * relies on that scan to keep names unique, while append in the header skips it. The JSON text,
 * the display text and the hash all walk the list front to back, so insertion order shows in each
 * of them.
 */
#include "data/ValueMap.h"

#include "data/JsonText.h"

#include <QHashFunctions>

ValueMap::ValueMap(std::initializer_list<Entry> entries)
{
    m_entries.reserve(qsizetype(entries.size()));
    // Going through insert lets a repeated name overwrite in place: a=1, b=2, a=3 ends as a=3,
    // b=2.
    for (const auto& entry : entries)
        insert(entry.first, entry.second);
}

void ValueMap::insert(const QString& name, SqlValue value)
{
    const int index = indexOf(name);
    if (index >= 0)
        m_entries[index].second = std::move(value);
    else
        m_entries.append({name, std::move(value)});
}

bool ValueMap::remove(QStringView name)
{
    const int index = indexOf(name);
    if (index < 0)
        return false;
    m_entries.removeAt(index);
    return true;
}

int ValueMap::indexOf(QStringView name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == name)
            return int(i);
    }
    return -1;
}

SqlValue ValueMap::value(QStringView name) const
{
    // A missing name and a stored null look alike here; find() or contains() tells them apart.
    const SqlValue* found = find(name);
    return found ? *found : SqlValue();
}

const SqlValue* ValueMap::find(QStringView name) const
{
    const int index = indexOf(name);
    // The pointer leads into m_entries, so it must not be kept across a change to the map.
    return index >= 0 ? &m_entries[index].second : nullptr;
}

QStringList ValueMap::keys() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        result.append(entry.first);
    return result;
}

QByteArray ValueMap::toJsonText() const
{
    QByteArray out;
    // A rough guess of 32 bytes per entry plus the two braces, 98 for three entries; longer
    // content just grows the buffer.
    out.reserve(32 * m_entries.size() + 2);
    out.append('{');
    bool first = true;
    for (const auto& [name, value] : m_entries) {
        if (!first)
            out.append(',');
        first = false;
        appendJsonString(out, name);
        out.append(':');
        appendJsonValue(out, value);
    }
    out.append('}');
    return out;
}

QString ValueMap::toString() const
{
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto& [name, value] : m_entries) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += name + QStringLiteral(": ") + value.toString();
    }
    out += QLatin1Char('}');
    return out;
}

size_t qHash(const ValueMap& map, size_t seed) noexcept
{
    size_t hash = seed;
    // Each hash seeds the next, so order matters, as it does for operator==, which compares the
    // lists in order.
    for (const auto& [name, value] : map.entries())
        hash = qHashMulti(hash, name, value);
    return hash;
}
