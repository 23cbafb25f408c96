/*
 * Turns one light-or-dark flag into what Qt needs to draw the application: a palette, a style
 * sheet, a font and single colours for painted components. The flag is the whole state of a theme;
 * almost every colour is looked up in one table of tones, so palette, style sheet and accessors
 * agree. apply() hands the parts to QApplication and sets a property there, through which
 * AppColors can later tell which theme is on. The font is requested by family name, so
 * ensureInterFont() has to make that family available separately.
 */
#include "shell/ui/AppTheme.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

namespace {

// tones() fills this by position and the fields share one type, so moving or inserting a field
// without the same change in both of its lists shifts the colours with no compile error.
struct Tones
{
    QColor primary;
    QColor onPrimary;
    QColor page;
    QColor surface;
    QColor surfaceHigh;
    // Thin borders. AppTheme hands this out as outlineVariant(); its outline() returns
    // strongOutline.
    QColor outline;
    QColor text;
    QColor secondaryText;
    // The two greys swap roles between the themes: #94A3B8 is disabled text in light and secondary
    // text in dark, #64748B the reverse.
    QColor disabledText;
    QColor strongOutline;
    QColor error;
    // Used by neither the palette nor the style sheet; primaryContainer() is the way to it.
    QColor primaryContainer;
};

Tones tones(bool dark)
{
    if (dark) {
        return {QColor(0x64, 0xA8, 0xF2), QColor(0x0B, 0x1B, 0x2E), QColor(0x11, 0x19, 0x21),
                QColor(0x1A, 0x24, 0x30), QColor(0x22, 0x30, 0x40), QColor(0x33, 0x41, 0x55),
                QColor(0xE2, 0xE8, 0xF0), QColor(0x94, 0xA3, 0xB8), QColor(0x64, 0x74, 0x8B),
                QColor(0x47, 0x55, 0x69), QColor(0xF8, 0x71, 0x71), QColor(0x1E, 0x3A, 0x5F)};
    }
    return {QColor(0x19, 0x7F, 0xE6), QColor(0xFF, 0xFF, 0xFF), QColor(0xF6, 0xF7, 0xF8),
            QColor(0xFF, 0xFF, 0xFF), QColor(0xF1, 0xF5, 0xF9), QColor(0xE2, 0xE8, 0xF0),
            QColor(0x0F, 0x17, 0x2A), QColor(0x64, 0x74, 0x8B), QColor(0x94, 0xA3, 0xB8),
            QColor(0xCB, 0xD5, 0xE1), QColor(0xDC, 0x26, 0x26), QColor(0xDB, 0xEA, 0xFE)};
}

// Gives "#rrggbb" without the alpha, so a translucent tone would come out opaque in the style
// sheet.
QString css(const QColor& color) { return color.name(QColor::HexRgb); }

} // namespace

AppTheme::AppTheme(bool dark)
    : m_dark(dark)
{
}

AppTheme AppTheme::light() { return AppTheme(false); }

AppTheme AppTheme::dark() { return AppTheme(true); }

AppTheme AppTheme::forMode(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return light();
    case ThemeMode::dark:
        return dark();
    // Leaves the switch to decide by the desktop's colours below.
    case ThemeMode::system:
        break;
    }
    // Asks the style for its standard palette, because the application's own palette holds this
    // theme's colours once apply() has run. A window lightness (0 to 255) under 128 counts as
    // dark: #111921 has (17 + 33) / 2 = 25, #F6F7F8 has 247.
    const QStyle* style = QApplication::style();
    const QPalette desktop = style ? style->standardPalette() : QGuiApplication::palette();
    return AppTheme(desktop.color(QPalette::Window).lightness() < 128);
}

AppTheme AppTheme::of(const QObject* context)
{
    // Compares addresses, not colours: this holds as long as AppColors::of returns a reference to
    // the same object as AppColors::dark(). A copy would read as light.
    return AppTheme(&AppColors::of(context) == &AppColors::dark());
}

QColor AppTheme::primary() const { return tones(m_dark).primary; }

QColor AppTheme::onPrimary() const { return tones(m_dark).onPrimary; }

QColor AppTheme::primaryContainer() const { return tones(m_dark).primaryContainer; }

QColor AppTheme::pageBackground() const { return tones(m_dark).page; }

QColor AppTheme::surface() const { return tones(m_dark).surface; }

QColor AppTheme::surfaceHigh() const { return tones(m_dark).surfaceHigh; }

QColor AppTheme::onSurface() const { return tones(m_dark).text; }

QColor AppTheme::outlineVariant() const { return tones(m_dark).outline; }

QColor AppTheme::outline() const { return tones(m_dark).strongOutline; }

QColor AppTheme::error() const { return tones(m_dark).error; }

// Kept outside Tones, so styleSheet() takes it from here. The dark theme's error red is a light
// one and gets near-black text.
QColor AppTheme::onError() const { return m_dark ? QColor(0x1A, 0x0B, 0x0B) : QColor(0xFF, 0xFF, 0xFF); }

QPalette AppTheme::palette() const
{
    const Tones t = tones(m_dark);
    QPalette palette;
    palette.setColor(QPalette::Window, t.page);
    palette.setColor(QPalette::WindowText, t.text);
    palette.setColor(QPalette::Base, t.surface);
    palette.setColor(QPalette::AlternateBase, t.surfaceHigh);
    palette.setColor(QPalette::Text, t.text);
    palette.setColor(QPalette::PlaceholderText, t.secondaryText);
    palette.setColor(QPalette::Button, t.surface);
    palette.setColor(QPalette::ButtonText, t.text);
    palette.setColor(QPalette::BrightText, t.onPrimary);
    palette.setColor(QPalette::Highlight, t.primary);
    palette.setColor(QPalette::HighlightedText, t.onPrimary);
    palette.setColor(QPalette::Link, t.primary);
    // Tooltips are inverted, text colour as background and page colour as text, to stand out from
    // the page; the QToolTip rule in styleSheet() does the same.
    palette.setColor(QPalette::ToolTipBase, t.text);
    palette.setColor(QPalette::ToolTipText, t.page);
    palette.setColor(QPalette::Mid, t.outline);
    // darker(130) divides the colour's brightness by 1.3; for the light outline #E2E8F0 that takes
    // 240 to about 185.
    palette.setColor(QPalette::Dark, t.outline.darker(130));
    palette.setColor(QPalette::Light, t.surfaceHigh);
    // Has to follow the calls above: setColor without a group writes the disabled group too and
    // would overwrite these.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, t.disabledText);
    return palette;
}

// Fills the @names of a template with this theme's colours. Rule order matters:
// "QPushButton:disabled" is as specific as the variant rules and wins by coming later; placed
// before them, a disabled filled button would keep its @onPrimary text.
QString AppTheme::styleSheet() const
{
    const Tones t = tones(m_dark);
    // Cards (QFrame with the property card=true), dividers (divider=true), buttons by their
    // "variant" (filled, outlined, text, danger, dangerText; primary=true is the filled one) and
    // filled input fields; the rest follows the palette. Painted components take their colours
    // from AppTheme::of and AppColors::of instead.
    QString sheet = QStringLiteral(
        "QFrame[card=\"true\"] { background: @surface; border: 1px solid @outline; border-radius: 16px; }\n"
        "QFrame[divider=\"true\"] { background: @outline; border: none; }\n"
        "QPushButton { min-width: 64px; min-height: 48px; padding: 0 16px; border-radius: 12px;"
        " border: 1px solid @outline; background: @surface; color: @text; }\n"
        "QPushButton:hover { background: @high; }\n"
        "QPushButton[primary=\"true\"], QPushButton[variant=\"filled\"] { background: @primary;"
        " color: @onPrimary; border: none; }\n"
        "QPushButton[variant=\"outlined\"] { background: transparent; border: 1px solid @strong; }\n"
        "QPushButton[variant=\"text\"] { background: transparent; border: none; color: @primary; }\n"
        "QPushButton[variant=\"text\"]:hover, QPushButton[variant=\"dangerText\"]:hover,"
        " QPushButton[variant=\"outlined\"]:hover { background: @high; }\n"
        "QPushButton[variant=\"danger\"] { background: @error; color: @onError; border: none; }\n"
        "QPushButton[variant=\"dangerText\"] { background: transparent; border: none; color: @error; }\n"
        "QPushButton:disabled { color: @disabled; }\n"
        "QPushButton[primary=\"true\"]:disabled, QPushButton[variant=\"filled\"]:disabled {"
        " background: @high; }\n"
        // The quantity stepper: an outlined pill around two round buttons.
        "QuantityStepper { border: 1px solid @strong; border-radius: 21px; }\n"
        "QuantityStepper > QPushButton { min-width: 0; min-height: 0; padding: 0;"
        " border-radius: 20px; }\n"
        "QToolButton { border: none; background: transparent; border-radius: 12px; padding: 6px; }\n"
        "QToolButton:hover { background: @high; }\n"
        // An overflow button ("⋮") opens its menu without the style's arrow under it.
        "QToolButton[overflow=\"true\"]::menu-indicator { image: none; width: 0px; }\n"
        "QScrollArea { background: transparent; border: none; }\n"
        "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
        " background: @high; border: 2px solid transparent; border-radius: 12px; padding: 8px 12px;"
        " color: @text; }\n"
        "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
        " QDoubleSpinBox:focus, QComboBox:focus { border: 2px solid @primary; }\n"
        "QComboBox::drop-down { border: none; width: 28px; }\n"
        "QComboBox::down-arrow { image: url(@arrow); width: 18px; height: 18px; }\n"
        "QToolTip { background: @text; color: @page; border: none; padding: 6px 8px; }\n");
    // Names are replaced as plain text, one after the other, so no name may be the beginning of
    // another. A new "@surfaceHigh", for example, would be hit by "@surface" first and end up as
    // "#ffffffHigh" in the light theme.
    const std::pair<const char*, QColor> colours[] = {
        {"@surface", t.surface},       {"@outline", t.outline}, {"@text", t.text},
        {"@high", t.surfaceHigh},      {"@primary", t.primary}, {"@onPrimary", t.onPrimary},
        {"@disabled", t.disabledText}, {"@page", t.page},       {"@strong", t.strongOutline},
        {"@onError", onError()},       {"@error", t.error},
    };
    for (const auto& [name, colour] : colours)
        sheet.replace(QLatin1String(name), css(colour));
    // An image path rather than a colour, hence outside the table; the dark theme takes the light
    // arrow.
    sheet.replace(QLatin1String("@arrow"), m_dark ? QStringLiteral(":/icons/expand_more-light.svg")
                                                  : QStringLiteral(":/icons/expand_more.svg"));
    return sheet;
}

QFont AppTheme::font() const
{
    QFont font(QString::fromLatin1(fontFamily));
    font.setPointSizeF(10.5);
    // Steers Qt to another sans-serif when the family isn't there.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void AppTheme::apply() const
{
    // The style goes first, since changing it can reset the palette set below. If Fusion can't be
    // created, the current style stays. QApplication takes ownership of the object.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion); // the one style that draws from the palette everywhere
    QApplication::setPalette(palette());
    QApplication::setFont(font());
    qApp->setStyleSheet(styleSheet());
    // The mark that AppTheme::of depends on, by way of AppColors; without it a palette change
    // would not reach painted components.
    qApp->setProperty(AppColors::contextProperty, m_dark);
}

// Needs a running QGuiApplication, as the font database does. Calling it again after a success
// returns at the first check and adds no file twice.
bool AppTheme::ensureInterFont()
{
    const QString family = QString::fromLatin1(fontFamily);
    if (QFontDatabase::families().contains(family))
        return true;
    const QDir folder(QStringLiteral("/usr/share/fonts/opentype/inter"));
    bool added = false;
    for (const QString& name : {QStringLiteral("Inter-Regular.otf"), QStringLiteral("Inter-Medium.otf"),
                                QStringLiteral("Inter-SemiBold.otf"), QStringLiteral("Inter-Bold.otf")}) {
        // addApplicationFont returns -1 for a file that is missing or unreadable. One loaded
        // weight is enough to go on.
        if (QFontDatabase::addApplicationFont(folder.filePath(name)) >= 0)
            added = true;
    }
    // Looks the family up again, because a file can load and still register under a different
    // family name.
    return added && QFontDatabase::families().contains(family);
}
