/*
 * Turns the stored codes of a print job into what a list row shows: text in the UI language for
 * the kind and the status, and an icon for the status. The functions keep no state; each compares
 * the code with the known ones in turn and ends in a fallback, so an unknown code still gets a
 * label and an icon.
 */
#include "printing/ui/PrintJobLabels.h"

#include "printing/PrintJobCodes.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"

#include <QWidget>

QString documentKindLabel(const QString& kind, const AppLocalizations& l10n)
{
    if (kind == PrintJobKind::kitchen)
        return l10n.pick(QStringLiteral("Mutfak fişi"), QStringLiteral("Kitchen ticket"));
    if (kind == PrintJobKind::bill)
        return l10n.pick(QStringLiteral("Adisyon"), QStringLiteral("Bill"));
    if (kind == PrintJobKind::receipt)
        return l10n.pick(QStringLiteral("Tahsilat fişi"), QStringLiteral("Receipt"));
    if (kind == PrintJobKind::accountStatement)
        return l10n.pick(QStringLiteral("Cari ekstre"), QStringLiteral("Account statement"));
    if (kind == PrintJobKind::zReport)
        return l10n.pick(QStringLiteral("Z raporu"), QStringLiteral("Z report"));
    if (kind == PrintJobKind::salesSummary)
        return l10n.pick(QStringLiteral("Satış raporu"), QStringLiteral("Sales report"));
    // The word is the same in both languages, so it skips the language pick.
    return QStringLiteral("Test");
}

QString jobStatusLabel(const QString& status, const AppLocalizations& l10n)
{
    if (status == PrintJobStatus::done)
        return l10n.pick(QStringLiteral("Yazdırıldı"), QStringLiteral("Printed"));
    if (status == PrintJobStatus::failed)
        return l10n.pick(QStringLiteral("Hata"), QStringLiteral("Error"));
    if (status == PrintJobStatus::skipped)
        return l10n.pick(QStringLiteral("Yazıcı yok"), QStringLiteral("No printer"));
    if (status == PrintJobStatus::printing)
        return l10n.pick(QStringLiteral("Yazdırılıyor"), QStringLiteral("Printing"));
    // Waiting has no test of its own, so a status added later reads as waiting until it gets a
    // branch both here and in jobStatusIcon.
    return l10n.pick(QStringLiteral("Bekliyor"), QStringLiteral("Waiting"));
}

QPixmap jobStatusIcon(const QString& status, const QWidget* widget, int size)
{
    // The widget is dereferenced here, so it must not be null. Its pixel ratio goes into the
    // drawing, so a pixmap made for one screen's scale should not be kept for another.
    const qreal ratio = widget->devicePixelRatioF();
    const AppTheme theme = AppTheme::of(widget);
    if (status == PrintJobStatus::done)
        return iconPixmap(AppIcon::check, QColor(22, 163, 74), size, ratio);
    if (status == PrintJobStatus::failed)
        return iconPixmap(AppIcon::error, theme.error(), size, ratio);
    if (status == PrintJobStatus::skipped)
        return iconPixmap(AppIcon::linkOff, theme.outline(), size, ratio);
    if (status == PrintJobStatus::printing)
        return namedIconPixmap(QStringLiteral("print"), theme.primary(), size, ratio);
    return iconPixmap(AppIcon::hourglass, AppColors::of(widget).muted, size, ratio);
}
