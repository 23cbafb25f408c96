/*
 * Cuts a name into words at whitespace and joins the first characters of the outer ones.
 */
#include "shell/Initials.h"

#include <QRegularExpression>
#include <QStringList>

QString initialsOf(const QString& name)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList parts = name.trimmed().split(whitespace, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    QString initials = parts.first().left(1);
    // A single word gives one letter: "ayşe" becomes "A", not "AA".
    if (parts.size() >= 2)
        initials += parts.last().left(1);
    return initials.toUpper();
}
