/*
 * Turns a TextStyle into a QFont by looking up its pixel size and weight and putting them on the
 * theme's font family. Widgets get the same font through applyTextStyle(), which passes style and
 * weight on to textFont().
 */
#include "shell/ui/TextStyle.h"

#include "shell/ui/AppTheme.h"

#include <QWidget>

QFont textFont(TextStyle style, int weight)
{
    struct Scale
    {
        int pixels;
        int weight;
    };
    // Equal to bodyMedium; it stays in force for a value that matches no case.
    Scale scale{14, 400};
    switch (style) {
    case TextStyle::headlineLarge:
        scale = {32, 400};
        break;
    case TextStyle::headlineMedium:
        scale = {28, 400};
        break;
    case TextStyle::headlineSmall:
        scale = {24, 400};
        break;
    case TextStyle::titleLarge:
        scale = {22, 400};
        break;
    case TextStyle::titleMedium:
        scale = {16, 500};
        break;
    case TextStyle::titleSmall:
        scale = {14, 500};
        break;
    case TextStyle::bodyLarge:
        scale = {16, 400};
        break;
    case TextStyle::bodyMedium:
        scale = {14, 400};
        break;
    case TextStyle::bodySmall:
        scale = {12, 400};
        break;
    case TextStyle::labelLarge:
        scale = {14, 500};
        break;
    case TextStyle::labelMedium:
        scale = {12, 500};
        break;
    case TextStyle::labelSmall:
        scale = {11, 500};
        break;
    }
    QFont font(QString::fromLatin1(AppTheme::fontFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(scale.pixels);
    // A positive weight wins over the style's: titleMedium with -1 gives 500, with 700 gives 700.
    font.setWeight(QFont::Weight(weight > 0 ? weight : scale.weight));
    return font;
}

void applyTextStyle(QWidget* widget, TextStyle style, int weight)
{
    widget->setFont(textFont(style, weight));
}
