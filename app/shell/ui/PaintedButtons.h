#pragma once

// A view that draws several buttons itself (the tiles of a grid, the tabs of a row) instead of
// holding a widget for each: it names every button by key and rectangle, as other views name
// their child widgets (the tests and the screenshot suite find and tap them by key), and gives
// each to assistive tools as a button with its name, description and press action.
#include "shell/ui/KeyedRegions.h"

#include <QAccessible>
#include <QPoint>

class PaintedButtons : public KeyedRegions
{
public:
    [[nodiscard]] virtual qsizetype buttonCount() const = 0;
    [[nodiscard]] virtual QString buttonKey(qsizetype index) const = 0;
    // Where the button is drawn, in the view's own coordinates.
    [[nodiscard]] virtual QRect buttonRect(qsizetype index) const = 0;
    [[nodiscard]] virtual QString buttonName(qsizetype index) const = 0;
    [[nodiscard]] virtual QString buttonDescription(qsizetype) const { return {}; }
    // A selectable button (a tab, a filter) that is selected now.
    [[nodiscard]] virtual bool buttonSelected(qsizetype) const { return false; }
    // The button that has the keyboard focus while the view has it, or -1.
    [[nodiscard]] virtual qsizetype focusedButton() const { return -1; }
    // What the view is to assistive tools as a whole (its buttons are its children).
    [[nodiscard]] virtual QAccessible::Role buttonsRole() const { return QAccessible::List; }
    // Presses the button: a click, Enter or Space, an assistive tool's press.
    virtual void pressButton(qsizetype index) = 0;
    // The button under this point, or -1.
    [[nodiscard]] virtual qsizetype buttonAt(QPoint point) const;

    [[nodiscard]] std::optional<QRect> keyedRegion(const QString& key) const override;
};

// Has assistive tools see the buttons of every view that draws them itself; made once.
void installPaintedButtonsAccessibility();
