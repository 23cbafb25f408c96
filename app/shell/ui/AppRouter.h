#pragma once

#include "shell/AppRoutes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class AppShell;
class ProviderContainer;
class QStackedWidget;
class QWidget;

// The navigation of one application scope. Every navigation, and every change of the setup
// flag, the device mode, the signed-in member or that member's permissions, runs the redirect
// rules on the wanted location; the page of the resulting route is then built fresh by the page
// factory (the root knows every page) and shown in the page area, inside the signed-in shell for
// the shell's routes. A location that names no route, or redirects more than five times, shows
// the error page.
class AppRouter final : public QObject
{
    Q_OBJECT

public:
    using PageFactory = std::function<QWidget*(const RouteMatch& match, QWidget* parent)>;

    static constexpr const char* contextProperty = "brevanoRouter";

    AppRouter(ProviderContainer& container,
              QStackedWidget* pageArea,
              PageFactory pages,
              QObject* parent = nullptr);
    ~AppRouter() override;

    // The router of the application that holds `screen`, or null.
    [[nodiscard]] static AppRouter* of(const QWidget* screen);

    // Navigates to "/" (which the redirects send to "/setup" or "/login").
    void start();
    // Replaces the history with the location.
    void go(const QString& location);
    // Adds the location to the history.
    void push(const QString& location);
    // Back to the previous location of the history; false when there is none.
    bool pop();
    // Runs the redirects again for the current location (the refresh counter).
    void refresh();
    // Builds the current page, and the shell, anew (after a change of language).
    void rebuild();

    [[nodiscard]] const QString& location() const { return m_location; }
    [[nodiscard]] const std::optional<RouteMatch>& currentMatch() const { return m_match; }
    [[nodiscard]] int refreshCount() const { return m_refreshCount; }
    [[nodiscard]] QWidget* currentPage() const { return m_page; }
    [[nodiscard]] AppShell* shell() const;

signals:
    void locationChanged(const QString& location);

private:
    void navigate(const QString& wanted, bool rebuildPage);
    void show(const RouteResolution& resolution, bool rebuildPage);
    void retire(QWidget* widget);
    [[nodiscard]] RedirectInputs redirectInputs() const;

    ProviderContainer& m_container;
    QPointer<QStackedWidget> m_pageArea;
    PageFactory m_pages;
    QStringList m_history;
    QString m_location;
    std::optional<RouteMatch> m_match;
    QPointer<QWidget> m_page;
    QPointer<AppShell> m_shell;
    int m_refreshCount = 0;
};
