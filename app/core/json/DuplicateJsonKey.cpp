/*
 * Scans the raw JSON text once, keeping a stack of the open containers, and stops at the first
 * name repeated within one object. String literals are consumed whole, so brackets and commas
 * inside them do not disturb the stack. Each object keeps its own set of names, so the same name
 * in a nested or neighbouring object is no duplicate.
 */
#include "core/json/DuplicateJsonKey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSet>

namespace {

struct Container
{
    // Stays false for an array, whose strings are then never taken for names.
    bool object = false;
    bool expectingName = false;
    QSet<QString> names;
};

// The decoded text of the string literal json[begin, end).
QString decodeLiteral(const QByteArray& json, qsizetype begin, qsizetype end)
{
    // Wrapped as a one-element array so that Qt's own parser undoes the escapes.
    const QByteArray wrapped = '[' + json.mid(begin, end - begin) + ']';
    return QJsonDocument::fromJson(wrapped).array().at(0).toString();
}

} // namespace

std::optional<QString> duplicateJsonKey(const QByteArray& json)
{
    QList<Container> open;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '"') {
            const qsizetype begin = i;
            for (++i; i < json.size() && json.at(i) != '"'; ++i) {
                // Skips the escaped character, so the quote in \" does not end the literal.
                if (json.at(i) == '\\')
                    ++i;
            }
            if (!open.isEmpty() && open.last().object && open.last().expectingName) {
                const QString name = decodeLiteral(json, begin, i + 1);
                if (open.last().names.contains(name))
                    return name;
                open.last().names.insert(name);
                // Until the next comma, strings are values: in {"a":"a"} the second one is not
                // compared.
                open.last().expectingName = false;
            }
        } else if (c == '{') {
            open.append(Container{true, true, {}});
        } else if (c == '[') {
            open.append(Container{});
        } else if (c == '}' || c == ']') {
            if (!open.isEmpty())
                open.removeLast();
        } else if (c == ',' && !open.isEmpty() && open.last().object) {
            open.last().expectingName = true;
        }
    }
    return std::nullopt;
}
