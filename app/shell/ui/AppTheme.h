#pragma once

#include "shell/DeviceSettings.h"
#include "shell/ui/AppColors.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

// One of the two themes: a slate palette around the seed colour #197FE6, the style sheet of
// cards, buttons and input fields, the Inter font and the AppColors.
class AppTheme
{
public:
    static constexpr const char* fontFamily = "Inter";

    [[nodiscard]] static AppTheme light();
    [[nodiscard]] static AppTheme dark();
    // `system` follows the desktop's current palette.
    [[nodiscard]] static AppTheme forMode(ThemeMode mode);

    // The theme of the view that holds `context` (light outside any app view).
    [[nodiscard]] static AppTheme of(const QObject* context);

    [[nodiscard]] bool isDark() const { return m_dark; }
    [[nodiscard]] const AppColors& colors() const { return m_dark ? AppColors::dark() : AppColors::light(); }
    [[nodiscard]] QColor primary() const;
    [[nodiscard]] QColor onPrimary() const;
    [[nodiscard]] QColor primaryContainer() const;
    [[nodiscard]] QColor pageBackground() const;
    [[nodiscard]] QColor surface() const;
    // The raised surface under a hovered button or an input field.
    [[nodiscard]] QColor surfaceHigh() const;
    [[nodiscard]] QColor onSurface() const;
    // Thin borders and dividers, and the empty PIN dots.
    [[nodiscard]] QColor outlineVariant() const;
    // Stronger borders, and the inactive badge.
    [[nodiscard]] QColor outline() const;
    [[nodiscard]] QColor error() const;
    [[nodiscard]] QColor onError() const;
    [[nodiscard]] QPalette palette() const;
    [[nodiscard]] QString styleSheet() const;
    [[nodiscard]] QFont font() const;

    // Makes this the theme of the whole application (one window, so one theme) and marks it
    // for AppColors::of.
    void apply() const;

    // Makes "Inter" usable: the installed family, or the font files added from the system's
    // font folder when fontconfig doesn't list them. False when neither worked; Qt then falls
    // back to its default sans-serif.
    static bool ensureInterFont();

private:
    explicit AppTheme(bool dark);

    bool m_dark;
};
