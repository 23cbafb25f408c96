#pragma once

#include <QFont>

class QWidget;

// The type scale of the screens, in logical pixels.
enum class TextStyle
{
    headlineLarge,  // 32
    headlineMedium, // 28
    headlineSmall,  // 24, page titles
    titleLarge,     // 22
    titleMedium,    // 16, weight 500
    titleSmall,     // 14, weight 500
    bodyLarge,      // 16
    bodyMedium,     // 14
    bodySmall,      // 12
    labelLarge,     // 14, weight 500
    labelMedium,    // 12, weight 500
    labelSmall,     // 11, weight 500
};

// The style's font on the theme's family; `weight` replaces the style's own when given.
[[nodiscard]] QFont textFont(TextStyle style, int weight = -1);
// Sets the widget's font to the style.
void applyTextStyle(QWidget* widget, TextStyle style, int weight = -1);
