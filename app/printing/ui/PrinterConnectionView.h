#pragma once

// How a printer's connection kind is shown: its label in the UI language and its icon.
#include <QPixmap>
#include <QString>

class AppLocalizations;
class QColor;

// "Network (TCP/IP)", "USB", "Bluetooth", "Sunmi built-in", "Preview"; any unknown code shows as a
// network printer.
[[nodiscard]] QString connectionLabel(const QString& code, const AppLocalizations& l10n);
[[nodiscard]] QPixmap connectionIcon(const QString& code,
                                     const QColor& colour,
                                     int size,
                                     qreal devicePixelRatio);
