#pragma once

#include "core/enums/AppLanguage.h"
#include "shell/ui/AppTheme.h"

#include <QWidget>

#include <optional>

class ProviderContainer;
class QStackedWidget;

// The application frame inside the root's provider container: it applies the theme of the
// device's theme mode (again at once when the mode changes), tells its subtree the UI language
// (AppLocalizations::of) and holds the page area where the router shows the current page.
class AppView final : public QWidget
{
    Q_OBJECT

public:
    explicit AppView(ProviderContainer& container, QWidget* parent = nullptr);

    [[nodiscard]] AppLanguage language() const { return m_language; }
    [[nodiscard]] const AppTheme& theme() const { return m_theme; }
    [[nodiscard]] QStackedWidget* pageArea() const { return m_pageArea; }

    // The signed-in user's locale (none when nobody is signed in or the user has none); the
    // UI language follows it before the device's and the system's.
    void setUserLocale(const std::optional<QString>& locale);

signals:
    // The UI language became another one: the screens are built anew in it.
    void languageChanged();
    // The theme became the other one: it is applied and everything shown repainted; the screens
    // are built anew so that none keeps a colour of the old one.
    void themeChanged();

private:
    void applyLanguage();
    void applyTheme();

    ProviderContainer& m_container;
    AppTheme m_theme;
    AppLanguage m_language = AppLanguage::tr;
    std::optional<QString> m_userLocale;
    QStackedWidget* m_pageArea;
};
