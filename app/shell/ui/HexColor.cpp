/*
 * Turns stored colour texts into colours and thins them.
 */
#include "shell/ui/HexColor.h"

#include <QRegularExpression>

QColor parseHexColor(const std::optional<QString>& text)
{
    // Stricter than QColor, which would also accept "red" or "#FFF".
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (text && pattern.match(*text).hasMatch())
        return QColor(*text);
    return QColor(0x19, 0x7F, 0xE6);
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Multiplies: alpha 0.5 at opacity 0.5 gives 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
