/*
 * Builds the texts that describe kitchen print routes: a label and an explanation for each kitchen
 * event, and the one-line summary under a route's name. The summary is put together from parts in
 * a fixed order and reuses the event labels, so a changed label shows there too. Nothing is
 * stored; the caller passes in the settings, the category count and the printer names.
 */
#include "printing/ui/PrintRouteTexts.h"

#include "printing/PrintJobCodes.h"
#include "printing/RouteEditorState.h"
#include "shell/AppLocalizations.h"

#include <QStringList>

QString kitchenEventLabel(const QString& event, const AppLocalizations& l10n)
{
    if (event == KitchenEvent::orderCreated)
        return l10n.pick(QStringLiteral("Yeni sipariş"), QStringLiteral("New order"));
    if (event == KitchenEvent::orderUpdated)
        return l10n.pick(QStringLiteral("Sipariş güncellendi"), QStringLiteral("Order updated"));
    // Cancelled is the fallback, so any code other than the two above reads as a cancellation,
    // here and in kitchenEventExplanation alike.
    return l10n.pick(QStringLiteral("Sipariş iptal"), QStringLiteral("Order cancelled"));
}

QString kitchenEventExplanation(const QString& event, const AppLocalizations& l10n)
{
    if (event == KitchenEvent::orderCreated)
        return l10n.pick(QStringLiteral("Siparişin mutfağa ilk gönderimi"),
                         QStringLiteral("First send of the order to the kitchen"));
    if (event == KitchenEvent::orderUpdated)
        return l10n.pick(QStringLiteral("Sonradan eklenen ürünler ve ürün iptalleri"),
                         QStringLiteral("Items added later and item voids"));
    return l10n.pick(QStringLiteral("Siparişin tamamı iptal edildiğinde"),
                     QStringLiteral("When the whole order is cancelled"));
}

QString routeRowSubtitle(const PrintRoute& route,
                         const PrintRouteSettings& settings,
                         int categoryCount,
                         const QHash<QString, QString>& printerNames,
                         const AppLocalizations& l10n)
{
    // Ids without a known name are skipped. With "a" and "b" in the settings and only "a" known as
    // Bar, the part reads "Bar"; with neither known it says that there is no printer.
    QStringList printers;
    for (const QString& id : settings.printers) {
        if (printerNames.contains(id))
            printers.append(printerNames.value(id));
    }
    QStringList parts{printers.isEmpty() ? l10n.pick(QStringLiteral("Yazıcı yok (basılmaz)"),
                                                     QStringLiteral("No printer (not printed)"))
                                         : printers.join(QStringLiteral(", "))};
    parts.append(QString::number(route.copies) + QStringLiteral("×"));
    // One category has its own branch because English needs the singular there; Turkish uses the
    // same word for 1 and 3.
    if (categoryCount == 0)
        parts.append(l10n.pick(QStringLiteral("Kategori yok"), QStringLiteral("No categories")));
    else if (categoryCount == 1)
        parts.append(l10n.pick(QStringLiteral("1 kategori"), QStringLiteral("1 category")));
    else
        parts.append(QString::number(categoryCount) +
                     l10n.pick(QStringLiteral(" kategori"), QStringLiteral(" categories")));
    // Walks the full event list rather than the route's own, so the labels come in the same order
    // for each route and codes outside that list are left out.
    for (const QString& event : kitchenEvents()) {
        if (settings.events.contains(event))
            parts.append(kitchenEventLabel(event, l10n));
    }
    return parts.join(QStringLiteral(" · "));
}
