#pragma once

#include "data/ValueMap.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// One change of one replicated row as devices exchange it. `data` is the whole row: SQL column
// name to value. `op` travels as text and is not validated: the applier treats every change as
// a whole-row write.
struct ChangeRecord
{
    QString changeId;
    QString table;
    QString rowId;
    QString op;
    QString hlc;
    ValueMap data;
    std::optional<qint64> seq; // the sender's outbox position, in pull responses only

    // {"changeId", "table", "rowId", "op", "hlc", "data"[, "seq"]} in that order; no "seq" member
    // at all without a seq.
    [[nodiscard]] QByteArray toJson() const;
    void appendJson(QByteArray& out) const;

    // Every required member present, not null and of its type; "data" an object of plain values
    // (string, number, boolean, null); "seq" absent, null or an integer. Anything else throws
    // FormatError naming the member (`path` prefixes it) and returns nothing.
    [[nodiscard]] static ChangeRecord fromJson(const QJsonObject& object, const QString& path = {});

    bool operator==(const ChangeRecord&) const = default;
};
