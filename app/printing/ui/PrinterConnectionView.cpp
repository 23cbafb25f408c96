/*
 * Maps a printer's connection code to a label and an icon. Both functions test the same codes in
 * the same order and fall back to the network form, so a new kind of connection needs a branch in
 * each of them or it appears as a network printer.
 */
#include "printing/ui/PrinterConnectionView.h"

#include "printing/PrinterEditorState.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"

QString connectionLabel(const QString& code, const AppLocalizations& l10n)
{
    if (code == printerConnection::preview)
        return l10n.pick(QStringLiteral("Önizleme"), QStringLiteral("Preview"));
    // USB and Bluetooth read the same in both languages and need no pick.
    if (code == printerConnection::usb)
        return QStringLiteral("USB");
    if (code == printerConnection::bluetooth)
        return QStringLiteral("Bluetooth");
    if (code == printerConnection::sunmi)
        return l10n.pick(QStringLiteral("Sunmi dahili"), QStringLiteral("Sunmi built-in"));
    return l10n.pick(QStringLiteral("Ağ (TCP/IP)"), QStringLiteral("Network (TCP/IP)"));
}

// The caller supplies colour and pixel ratio, as there is no widget here to take them from.
QPixmap connectionIcon(const QString& code, const QColor& colour, int size, qreal devicePixelRatio)
{
    if (code == printerConnection::preview)
        return namedIconPixmap(QStringLiteral("preview"), colour, size, devicePixelRatio);
    if (code == printerConnection::usb)
        return namedIconPixmap(QStringLiteral("usb"), colour, size, devicePixelRatio);
    if (code == printerConnection::bluetooth)
        return namedIconPixmap(QStringLiteral("bluetooth"), colour, size, devicePixelRatio);
    if (code == printerConnection::sunmi)
        return namedIconPixmap(QStringLiteral("handheld"), colour, size, devicePixelRatio);
    return iconPixmap(AppIcon::lan, colour, size, devicePixelRatio);
}
