#pragma once

// An ordered map from names to values: a row's or a change set's columns under their SQL names,
// or a row's JSON form under its field names. Keeps insertion order (QJsonObject would sort the
// keys), and tables have few enough columns that a linear lookup beats hashing.
#include "data/SqlValue.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

class ValueMap
{
public:
    using Entry = std::pair<QString, SqlValue>;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);

    // Sets `name` to `value`: replaces an existing entry in place, else appends.
    void insert(const QString& name, SqlValue value);
    // Appends without looking for an existing entry; the caller knows the name is new.
    void append(const QString& name, SqlValue value) { m_entries.append({name, std::move(value)}); }
    bool remove(QStringView name);

    [[nodiscard]] bool contains(QStringView name) const { return indexOf(name) >= 0; }
    [[nodiscard]] int indexOf(QStringView name) const;
    // The value under `name`; null when there is none.
    [[nodiscard]] SqlValue value(QStringView name) const;
    [[nodiscard]] const SqlValue* find(QStringView name) const;

    [[nodiscard]] qsizetype size() const { return m_entries.size(); }
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }
    [[nodiscard]] QStringList keys() const;
    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    [[nodiscard]] QList<Entry>::const_iterator begin() const { return m_entries.begin(); }
    [[nodiscard]] QList<Entry>::const_iterator end() const { return m_entries.end(); }

    // JSON object text with the keys in this map's order: texts as strings, integers and reals
    // as numbers, booleans as true/false, null as null, blobs as Base64 strings.
    [[nodiscard]] QByteArray toJsonText() const;
    // "{name: value, ...}" with the values' text forms.
    [[nodiscard]] QString toString() const;

    bool operator==(const ValueMap& other) const = default;

private:
    QList<Entry> m_entries;
};

size_t qHash(const ValueMap& map, size_t seed = 0) noexcept;
