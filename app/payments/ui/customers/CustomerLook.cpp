/*
 * Turns a customer record into what a list row shows, one line of text and one tinted pixmap, and
 * keeps no state.
 */
#include "payments/ui/customers/CustomerLook.h"

#include "core/money/MoneyFormatter.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"

#include <QStringList>

QString customerSubtitle(const Customer& customer, const AppLocalizations& l10n)
{
    // An unset or empty phone adds no part, so no stray separator appears; with neither phone nor
    // limit the subtitle is empty.
    QStringList parts;
    if (customer.phone && !customer.phone->isEmpty())
        parts.append(*customer.phone);
    // A limit of zero still counts as set and is shown.
    if (customer.creditLimit)
        parts.append(l10n.pick(QStringLiteral("Kredi Limiti"), QStringLiteral("Credit Limit")) +
                     QStringLiteral(": ") +
                     MoneyFormatter::forLocale(l10n.locale()).formatMoney(Money(*customer.creditLimit)));
    return parts.join(QStringLiteral(" · "));
}

QPixmap customerTypeIcon(const Customer& customer, const QColor& colour, qreal ratio)
{
    return namedIconPixmap(customer.type == QStringLiteral("COMPANY") ? QStringLiteral("business")
                                                                      : QStringLiteral("person"),
                           colour, 22, ratio);
}
