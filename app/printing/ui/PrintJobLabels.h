#pragma once

// How print jobs are named on screen: the document kind, the status and the status icon.
#include <QColor>
#include <QPixmap>
#include <QString>

class AppLocalizations;
class QWidget;

// "Kitchen ticket", "Bill", "Receipt", "Account statement", "Z report", "Sales report"; any other
// kind "Test".
[[nodiscard]] QString documentKindLabel(const QString& kind, const AppLocalizations& l10n);
// "Printed", "Error", "No printer", "Printing"; any other status "Waiting".
[[nodiscard]] QString jobStatusLabel(const QString& status, const AppLocalizations& l10n);
// The status icon in its colour, drawn for `widget`'s theme.
[[nodiscard]] QPixmap jobStatusIcon(const QString& status, const QWidget* widget, int size);
