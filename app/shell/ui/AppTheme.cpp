#include "shell/ui/AppTheme.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

namespace {

struct Tones
{
    QColor primary;
    QColor onPrimary;
    QColor page;
    QColor surface;
    QColor surfaceHigh;
    QColor outline;
    QColor text;
    QColor secondaryText;
    QColor disabledText;
};

Tones tones(bool dark)
{
    if (dark) {
        return {QColor(0x64, 0xA8, 0xF2), QColor(0x0B, 0x1B, 0x2E), QColor(0x11, 0x19, 0x21),
                QColor(0x1A, 0x24, 0x30), QColor(0x22, 0x30, 0x40), QColor(0x33, 0x41, 0x55),
                QColor(0xE2, 0xE8, 0xF0), QColor(0x94, 0xA3, 0xB8), QColor(0x64, 0x74, 0x8B)};
    }
    return {QColor(0x19, 0x7F, 0xE6), QColor(0xFF, 0xFF, 0xFF), QColor(0xF6, 0xF7, 0xF8),
            QColor(0xFF, 0xFF, 0xFF), QColor(0xF1, 0xF5, 0xF9), QColor(0xE2, 0xE8, 0xF0),
            QColor(0x0F, 0x17, 0x2A), QColor(0x64, 0x74, 0x8B), QColor(0x94, 0xA3, 0xB8)};
}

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
    case ThemeMode::system:
        break;
    }
    const QStyle* style = QApplication::style();
    const QPalette desktop = style ? style->standardPalette() : QGuiApplication::palette();
    return AppTheme(desktop.color(QPalette::Window).lightness() < 128);
}

QColor AppTheme::primary() const { return tones(m_dark).primary; }

QColor AppTheme::pageBackground() const { return tones(m_dark).page; }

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
    palette.setColor(QPalette::ToolTipBase, t.text);
    palette.setColor(QPalette::ToolTipText, t.page);
    palette.setColor(QPalette::Mid, t.outline);
    palette.setColor(QPalette::Dark, t.outline.darker(130));
    palette.setColor(QPalette::Light, t.surfaceHigh);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, t.disabledText);
    return palette;
}

QString AppTheme::styleSheet() const
{
    const Tones t = tones(m_dark);
    // Cards (QFrame with the property card=true), buttons and filled input fields; the rest
    // follows the palette.
    return QStringLiteral(
               "QFrame[card=\"true\"] { background: %1; border: 1px solid %2; border-radius: 16px; }\n"
               "QPushButton { min-width: 64px; min-height: 48px; padding: 0 16px; border-radius: 12px;"
               " border: 1px solid %2; background: %1; color: %3; }\n"
               "QPushButton:hover { background: %4; }\n"
               "QPushButton[primary=\"true\"] { background: %5; color: %6; border: none; }\n"
               "QPushButton:disabled { color: %7; }\n"
               "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
               " background: %4; border: 2px solid transparent; border-radius: 12px; padding: 8px 12px;"
               " color: %3; }\n"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
               " QDoubleSpinBox:focus, QComboBox:focus { border: 2px solid %5; }\n"
               "QToolTip { background: %3; color: %8; border: none; padding: 6px 8px; }\n")
        .arg(css(t.surface), css(t.outline), css(t.text), css(t.surfaceHigh), css(t.primary),
             css(t.onPrimary), css(t.disabledText), css(t.page));
}

QFont AppTheme::font() const
{
    QFont font(QString::fromLatin1(fontFamily));
    font.setPointSizeF(10.5);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void AppTheme::apply() const
{
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion); // the one style that draws from the palette everywhere
    QApplication::setPalette(palette());
    QApplication::setFont(font());
    qApp->setStyleSheet(styleSheet());
    qApp->setProperty(AppColors::contextProperty, m_dark);
}

bool AppTheme::ensureInterFont()
{
    const QString family = QString::fromLatin1(fontFamily);
    if (QFontDatabase::families().contains(family))
        return true;
    const QDir folder(QStringLiteral("/usr/share/fonts/opentype/inter"));
    bool added = false;
    for (const QString& name : {QStringLiteral("Inter-Regular.otf"), QStringLiteral("Inter-Medium.otf"),
                                QStringLiteral("Inter-SemiBold.otf"), QStringLiteral("Inter-Bold.otf")}) {
        if (QFontDatabase::addApplicationFont(folder.filePath(name)) >= 0)
            added = true;
    }
    return added && QFontDatabase::families().contains(family);
}
