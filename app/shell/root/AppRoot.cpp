#include "shell/root/AppRoot.h"

#include "data/AppDatabase.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/root/AppView.h"

#include <QCoroSignal>
#include <QPalette>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget* makeReloadingScreen(QWidget* parent)
{
    auto* screen = new QWidget(parent);
    screen->setObjectName(QStringLiteral("reloadingScreen"));
    QPalette white = screen->palette();
    white.setColor(QPalette::Window, Qt::white);
    screen->setPalette(white);
    screen->setAutoFillBackground(true);
    auto* indicator = new QProgressBar(screen);
    indicator->setObjectName(QStringLiteral("reloadingIndicator"));
    indicator->setRange(0, 0); // busy, no figure
    indicator->setTextVisible(false);
    indicator->setFixedWidth(160);
    auto* layout = new QVBoxLayout(screen);
    layout->addStretch();
    layout->addWidget(indicator, 0, Qt::AlignCenter);
    layout->addStretch();
    return screen;
}

// Lets the event loop run once, so widgets scheduled for deletion are gone.
QCoro::Task<void> nextFrame()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await qCoro(&timer, &QTimer::timeout);
}

} // namespace

AppRoot::AppRoot(AppContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_database(m_context.database)
    , m_identity(m_context.identity)
    , m_stack(new QStackedLayout(this))
    , m_reloadingScreen(makeReloadingScreen(this))
{
    setObjectName(QStringLiteral("appRoot"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_reloadingScreen);
    buildContainer();
}

AppRoot::~AppRoot()
{
    // Screens and services go before the objects they were handed.
    delete m_view;
    m_container.reset();
}

AppRoot* AppRoot::of(const QWidget* screen)
{
    for (const QWidget* widget = screen; widget; widget = widget->parentWidget()) {
        if (auto* root = qobject_cast<AppRoot*>(const_cast<QWidget*>(widget)))
            return root;
    }
    return nullptr;
}

QString AppRoot::scopeKey() const { return m_container ? m_container->scopeKey() : QString(); }

void AppRoot::buildContainer()
{
    m_container = std::make_unique<ProviderContainer>();
    m_container->overrideWith(sharedPreferencesProvider, m_context.prefs);
    if (m_context.tokenStore)
        m_container->overrideWith(tokenStoreProvider, m_context.tokenStore);
    m_container->overrideWith(appDatabaseProvider, m_database);
    m_container->overrideWith(deviceIdentityProvider, std::make_shared<DeviceIdentity>(m_identity));
    m_view = new AppView(*m_container, this);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
    emit rebuilt();
}

void AppRoot::retireView()
{
    if (!m_view)
        return;
    m_stack->removeWidget(m_view);
    m_view->hide();
    m_view->deleteLater();
}

QCoro::Task<bool> AppRoot::reloadApp()
{
    QPointer<AppRoot> self(this);
    m_reloading = true;
    m_stack->setCurrentWidget(m_reloadingScreen);
    QPointer<AppView> oldView = m_view;
    retireView();
    co_await nextFrame();
    if (!self)
        co_return true;
    delete oldView;
    // No screen of the old container is left to read from the database being replaced.
    m_container.reset();
    // The file is closed on the database worker; the UI goes on meanwhile.
    std::shared_ptr<AppDatabase> closing = m_database;
    co_await closing->close();
    if (!self)
        co_return true;
    std::shared_ptr<AppDatabase> database = co_await m_context.openDb();
    const DeviceIdentity identity = co_await m_context.bootstrapIdentity(*database);
    if (self) {
        m_database = std::move(database);
        m_identity = identity;
        m_reloading = false;
        buildContainer();
    }
    co_return true;
}

QCoro::Task<void> AppRoot::refreshDeviceIdentity()
{
    QPointer<AppRoot> self(this);
    std::shared_ptr<AppDatabase> database = m_database;
    const DeviceIdentity identity = co_await m_context.bootstrapIdentity(*database);
    if (!self || m_reloading)
        co_return;
    m_identity = identity;
    // The new container is shown at once; the old one goes once its screens, which may have
    // asked for this refresh, are off the stack.
    std::unique_ptr<ProviderContainer> old = std::move(m_container);
    QPointer<AppView> oldView = m_view;
    retireView();
    buildContainer();
    co_await nextFrame();
    delete oldView;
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
