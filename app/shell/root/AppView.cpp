/*
 * Applies the theme and the UI language to the widgets of one application scope and keeps both
 * current. The constructor sets both up from the device settings; later a settings change runs
 * applyTheme, and a new user locale runs applyLanguage. Each compares the new value with the
 * stored one and signals only when it differs. The container is held by reference and read again
 * on each of these runs, so it must outlive the view.
 */
#include "shell/root/AppView.h"

#include "backoffice/CurrencyService.h"
#include "core/money/Currency.h"
#include "shell/AppLocalizations.h"
#include "shell/DeviceSettings.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ExchangeRateSchedulerHost.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/ShellProviders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QStackedWidget>
#include <QVBoxLayout>

AppView::AppView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_theme(AppTheme::forMode(loadDeviceSettings(container.read(sharedPreferencesProvider)).themeMode))
    , m_pageArea(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("appView"));
    setWindowTitle(QStringLiteral("Brevano"));
    // Applied directly here, because applyTheme returns early while the darkness equals that of
    // m_theme.
    m_theme.apply();
    setProperty(AppColors::contextProperty, m_theme.isDark());
    setAutoFillBackground(true);
    connect(&container.read(deviceSettingsProvider), &DeviceSettingsNotifier::changed, this,
            &AppView::applyTheme);

    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageArea);
    applyLanguage();

    // Money texts everywhere show the store currency, also after a change on another device.
    container.read(currencyServiceProvider).watchStoreCurrency(this, [](const QString& code) {
        // An empty code leaves the base currency as it was.
        if (!code.isEmpty())
            setBaseCurrencyCode(code);
    });
    // Runs for the life of the scope (not on a waiter device).
    container.read(exchangeRateSchedulerProvider);
}

void AppView::setUserLocale(const std::optional<QString>& locale)
{
    m_userLocale = locale;
    applyLanguage();
}

void AppView::applyLanguage()
{
    const DeviceSettings settings = loadDeviceSettings(m_container.read(sharedPreferencesProvider));
    const AppLanguage before = m_language;
    m_language = resolveUiLanguage(m_userLocale, settings.language, QLocale::system().name());
    const QString code = enumCode(m_language);
    setProperty(AppLocalizations::contextProperty, code);
    // Dialogs without a parent ask the application.
    qApp->setProperty(AppLocalizations::contextProperty, code);
    setLocale(AppLocalizations(m_language).locale());
    // m_language starts as tr, so a first result of en already signals, while a first result of tr
    // does not.
    if (m_language != before)
        emit languageChanged();
}

void AppView::applyTheme()
{
    const AppTheme next =
        AppTheme::forMode(loadDeviceSettings(m_container.read(sharedPreferencesProvider)).themeMode);
    // Only dark against light counts: a mode change that resolves to the same darkness repaints
    // nothing.
    if (next.isDark() == m_theme.isDark())
        return;
    m_theme = next;
    m_theme.apply();
    setProperty(AppColors::contextProperty, m_theme.isDark());
    emit themeChanged();
    // Widgets that paint themselves read the theme when they paint.
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}
