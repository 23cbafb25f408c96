/*
 * Turns a wanted location into the page on screen. Each navigation method adjusts the history and
 * calls navigate, which applies the redirect rules and hands the result to show; show keeps the
 * current page, swaps the page inside the shell, or replaces the shell with a bare page. Changes
 * of device settings or staff session come in through refresh and take the same path. Replaced
 * widgets are hidden at once and deleted later.
 */
#include "shell/ui/AppRouter.h"

#include "backoffice/StaffSessionNotifier.h"
#include "shell/AppLocalizations.h"
#include "shell/ContextValue.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/AppShell.h"
#include "shell/ui/EmptyState.h"

#include <QStackedWidget>

AppRouter::AppRouter(ProviderContainer& container,
                     QStackedWidget* pageArea,
                     PageFactory pages,
                     QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_pageArea(pageArea)
    , m_pages(std::move(pages))
{
    // Stored as QObject*, the type of() reads back before it casts to AppRouter. The page area's
    // parent, if there is one, carries the same value.
    pageArea->setProperty(contextProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    if (QWidget* view = pageArea->parentWidget())
        view->setProperty(contextProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    DeviceSettingsNotifier& device = container.read(deviceSettingsProvider);
    connect(&device, &DeviceSettingsNotifier::setupCompletedChanged, this, &AppRouter::refresh);
    connect(&device, &DeviceSettingsNotifier::deviceModeChanged, this, &AppRouter::refresh);
    StaffSessionNotifier& session = container.read(staffSessionProvider);
    connect(&session, &StaffSessionNotifier::signedInUserChanged, this, &AppRouter::refresh);
    // A member whose permissions change elsewhere must not keep a page they may no longer open.
    connect(&session, &StaffSessionNotifier::permissionsChanged, this, &AppRouter::refresh);
}

AppRouter::~AppRouter() = default;

AppShell* AppRouter::shell() const { return m_shell; }

AppRouter* AppRouter::of(const QWidget* screen)
{
    return qobject_cast<AppRouter*>(contextValue(screen, contextProperty).value<QObject*>());
}

RedirectInputs AppRouter::redirectInputs() const
{
    RedirectInputs inputs;
    const DeviceSettingsNotifier& device = m_container.read(deviceSettingsProvider);
    inputs.setupCompleted = device.settings().setupCompleted;
    inputs.deviceMode = device.deviceMode();
    // Without a session signedIn keeps its default, which is how the redirect rules learn that
    // nobody is signed in.
    if (const auto& session = m_container.read(staffSessionProvider).session())
        inputs.signedIn = session->permissions;
    return inputs;
}

void AppRouter::start() { go(QStringLiteral("/")); }

void AppRouter::go(const QString& location)
{
    m_history = {location};
    navigate(location, false);
}

void AppRouter::push(const QString& location)
{
    m_history.append(location);
    navigate(location, false);
}

bool AppRouter::pop()
{
    // The last entry is the current location, so going back needs two: from [a, b] it drops b and
    // shows a, while [a] stays as it is.
    if (m_history.size() < 2)
        return false;
    m_history.removeLast();
    navigate(m_history.last(), false);
    return true;
}

void AppRouter::refresh()
{
    ++m_refreshCount;
    navigate(m_location.isEmpty() ? QStringLiteral("/") : m_location, false);
}

void AppRouter::rebuild() { navigate(m_location.isEmpty() ? QStringLiteral("/") : m_location, true); }

void AppRouter::navigate(const QString& wanted, bool rebuildPage)
{
    const RouteResolution resolution = resolveLocation(wanted, redirectInputs());
    // The entry becomes the location the redirects led to. After start() asks for "/" and is sent
    // to "/login", the history holds "/login", and a later pop() returns to the resolved place.
    if (!m_history.isEmpty())
        m_history.last() = resolution.location;
    show(resolution, rebuildPage);
}

// Takes a widget off the screen now and leaves its deletion to the event loop; null is accepted,
// so callers needn't check.
void AppRouter::retire(QWidget* widget)
{
    if (!widget)
        return;
    // The widget may be running the handler that asked for this navigation.
    if (m_pageArea)
        m_pageArea->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

void AppRouter::show(const RouteResolution& resolution, bool rebuildPage)
{
    if (!m_pageArea)
        return;
    // The page is kept only when both the location and the route id are unchanged, so a refresh
    // that redirects nowhere new doesn't throw away what was typed into a form.
    const bool sameScreen = !rebuildPage && m_page && resolution.location == m_location && m_match &&
                            resolution.match && m_match->id == resolution.match->id;
    // Set before the factory runs, so a page that asks for location() or currentMatch() while it
    // is built gets the new values.
    m_location = resolution.location;
    m_match = resolution.match;
    if (sameScreen) {
        if (m_shell)
            m_shell->setLocation(m_location);
        return;
    }

    if (m_match && m_match->inShell()) {
        if (m_shell && rebuildPage) {
            retire(m_shell);
            m_shell = nullptr;
        }
        if (!m_shell) {
            // Coming from a page outside the shell, that page has to go here. With a shell already
            // in place, setContent disposes of the old page instead.
            retire(m_page);
            m_shell = new AppShell(m_container, *this, m_pageArea);
            m_pageArea->addWidget(m_shell);
        }
        QWidget* page = m_pages(*m_match, m_shell->contentArea());
        m_page = page;
        m_shell->setContent(page, m_location);
        m_pageArea->setCurrentWidget(m_shell);
    } else {
        retire(m_shell);
        m_shell = nullptr;
        retire(m_page);
        QWidget* page = nullptr;
        if (m_match) {
            page = m_pages(*m_match, m_pageArea);
        } else {
            const AppLocalizations l10n = AppLocalizations::of(m_pageArea);
            page = new EmptyState(
                AppIcon::error,
                l10n.pick(QStringLiteral("Sayfa bulunamadı"), QStringLiteral("Page not found")),
                resolution.location, nullptr, m_pageArea);
            page->setObjectName(QStringLiteral("routerErrorPage"));
        }
        m_page = page;
        m_pageArea->addWidget(page);
        m_pageArea->setCurrentWidget(page);
    }
    // Sent after the new page is current; the early return for an unchanged screen sends nothing.
    emit locationChanged(m_location);
}
