#include "shell/root/AppRoot.h"

#include "data/AppDatabase.h"
#include "plugins/api/AudioPlayback.h"
#include "shell/AppReload.h"
#include "shell/DesktopPlatform.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/root/AppPages.h"
#include "shell/root/AppView.h"

#include <QCoroSignal>
#include <QPalette>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A white screen with a busy indicator in its centre: shown while the application starts and
// while a reload replaces the database.
QWidget* makeProgressScreen(QWidget* parent)
{
    auto* screen = new QWidget(parent);
    screen->setObjectName(QStringLiteral("progressScreen"));
    QPalette white = screen->palette();
    white.setColor(QPalette::Window, Qt::white);
    screen->setPalette(white);
    screen->setAutoFillBackground(true);
    auto* indicator = new QProgressBar(screen);
    indicator->setObjectName(QStringLiteral("progressIndicator"));
    indicator->setRange(0, 0); // busy, no figure
    indicator->setTextVisible(false);
    indicator->setFixedWidth(160);
    auto* layout = new QVBoxLayout(screen);
    layout->addStretch();
    layout->addWidget(indicator, 0, Qt::AlignCenter);
    layout->addStretch();
    return screen;
}

// Free coroutines, so the guarded root lives in their frames rather than in a closure that the
// caller may drop while they are suspended.
QCoro::Task<void> refreshRoot(QPointer<AppRoot> root)
{
    if (root)
        co_await root->refreshDeviceIdentity();
}

// Lets the event loop run once, so that events still queued for a retired screen are handled
// while it exists.
QCoro::Task<void> nextFrame()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await qCoro(&timer, &QTimer::timeout);
}

} // namespace

AppRoot::AppRoot(QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_progressScreen(makeProgressScreen(this))
{
    setObjectName(QStringLiteral("appRoot"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_progressScreen);
    setState(State::Starting);
}

AppRoot::AppRoot(AppContext context, QWidget* parent)
    : AppRoot(parent)
{
    showApplication(std::move(context));
}

AppRoot::~AppRoot() = default;

AppRoot* AppRoot::of(const QWidget* screen)
{
    for (const QWidget* widget = screen; widget; widget = widget->parentWidget()) {
        if (auto* root = qobject_cast<AppRoot*>(const_cast<QWidget*>(widget)))
            return root;
    }
    return nullptr;
}

QString AppRoot::scopeKey() const { return m_container ? m_container->scopeKey() : QString(); }

void AppRoot::showApplication(AppContext context)
{
    Q_ASSERT(m_state == State::Starting);
    m_context = std::move(context);
    m_database = m_context.database;
    m_identity = m_context.identity;
    buildContainer();
}

void AppRoot::setState(State state)
{
    m_state = state;
    m_stack->setCurrentWidget(state == State::Showing && m_view ? m_view.get() : m_progressScreen);
}

namespace {

// A free coroutine, so the guarded pointer lives in its frame rather than in a closure that the
// caller may drop while the reload is suspended.
QCoro::Task<bool> reloadIfShown(QPointer<AppRoot> root)
{
    if (!root)
        co_return false;
    co_return co_await root->reloadApp();
}

} // namespace

void AppRoot::buildContainer()
{
    m_container = std::make_unique<ProviderContainer>();
    m_container->overrideWith(sharedPreferencesProvider, m_context.prefs);
    if (m_context.tokenStore)
        m_container->overrideWith(tokenStoreProvider, m_context.tokenStore);
    m_container->overrideWith(appDatabaseProvider, m_database);
    m_container->overrideWith(deviceIdentityProvider, std::make_shared<DeviceIdentity>(m_identity));
    if (m_context.window) // the host owns the plug-in
        m_container->overrideWith(desktopPlatformProvider,
                                  std::make_shared<DesktopPlatform>(m_context.window));
    if (m_context.audio) // the host owns the plug-in
        m_container->overrideWith(audioPlaybackProvider,
                                  std::shared_ptr<AudioPlayback>(m_context.audio, [](auto*) {}));
    QPointer<AppRoot> self(this);
    m_container->overrideWith(appReloadProvider,
                              std::make_shared<AppReload>(AppReload{[self] { return reloadIfShown(self); },
                                                                    [self] { return refreshRoot(self); }}));
    if (m_context.hubEndpoints)
        m_container->overrideWith(hubEndpointsProvider, m_context.hubEndpoints);
    m_view = std::make_unique<AppView>(*m_container, this);
    installAppNavigation(*m_container, *m_view);
    m_stack->addWidget(m_view.get());
    setState(State::Showing);
    emit rebuilt();
}

std::unique_ptr<AppView> AppRoot::takeView()
{
    std::unique_ptr<AppView> view = std::move(m_view);
    if (view) {
        m_stack->removeWidget(view.get());
        view->hide();
        view->setParent(nullptr);
    }
    return view;
}

QCoro::Task<bool> AppRoot::reloadApp()
{
    QPointer<AppRoot> self(this);
    // Taken now: after a suspension the root may be gone.
    const auto openDb = m_context.openDb;
    const auto bootstrapIdentity = m_context.bootstrapIdentity;
    std::shared_ptr<AppDatabase> oldDatabase = m_database;
    // The view goes before the container whose services it was handed.
    std::unique_ptr<ProviderContainer> oldContainer = std::move(m_container);
    std::unique_ptr<AppView> oldView = takeView();
    setState(State::Reloading);
    co_await nextFrame();
    // No screen or service of the old container is left to read from the database being
    // replaced.
    oldView.reset();
    oldContainer.reset();
    // A root that went away during the frame ends the reload once the file is closed; one that
    // goes while it closes does not stop what has begun.
    const bool shown = !self.isNull();
    // The file is closed on the database worker; the UI goes on meanwhile.
    co_await oldDatabase->close();
    if (!shown)
        co_return true;
    std::shared_ptr<AppDatabase> database = co_await openDb();
    const DeviceIdentity identity = co_await bootstrapIdentity(*database);
    if (self) {
        self->m_database = std::move(database);
        self->m_identity = identity;
        self->buildContainer();
    }
    co_return true;
}

QCoro::Task<void> AppRoot::refreshDeviceIdentity()
{
    QPointer<AppRoot> self(this);
    std::shared_ptr<AppDatabase> database = m_database;
    const auto bootstrapIdentity = m_context.bootstrapIdentity;
    const DeviceIdentity identity = co_await bootstrapIdentity(*database);
    if (!self || self->m_state != State::Showing)
        co_return;
    m_identity = identity;
    // The new container is shown at once; the old one goes once its screens, which may have
    // asked for this refresh, are off the stack (the view first, then the container).
    std::unique_ptr<ProviderContainer> oldContainer = std::move(m_container);
    std::unique_ptr<AppView> oldView = takeView();
    buildContainer();
    co_await nextFrame();
}

std::function<QCoro::Task<bool>()> reloadAppAction(const QWidget* screen)
{
    QPointer<AppRoot> root = AppRoot::of(screen);
    if (!root)
        return {};
    return [root] { return reloadIfShown(root); };
}

QCoro::Task<void> refreshDeviceIdentity(const QWidget* screen)
{
    if (AppRoot* root = AppRoot::of(screen))
        co_await root->refreshDeviceIdentity();
}
