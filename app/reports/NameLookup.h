#pragma once

// The names that report labels need, over every row of their tables (deleted ones included), so
// that old payments and former staff still resolve.
#include <QHash>
#include <QString>

struct NameLookup
{
    QHash<QString, QString> methodNames; // payment method id -> name
    QHash<QString, QString> methodKinds; // payment method id -> kind code
    QHash<QString, QString> userNames;   // user id -> name

    // The entry, or "—" without one.
    [[nodiscard]] static QString nameOr(const QHash<QString, QString>& names, const QString& id);
};
