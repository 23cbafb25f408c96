#pragma once

#include "shell/AppContext.h"
#include "shell/root/AppView.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ProviderContainer;
class QStackedLayout;

// The root view, the window's only content. It owns the preferences, the database, the
// identity and the token store for the life of the process and installs them in a provider
// container around the AppView. A reload (after a restore) or an identity refresh (after a
// pairing or the setup wizard) drops that container and builds a new one under a new scope
// key, so every service starts afresh.
class AppRoot final : public QWidget
{
    Q_OBJECT

public:
    explicit AppRoot(AppContext context, QWidget* parent = nullptr);
    ~AppRoot() override;

    // The root above `screen`, or null.
    [[nodiscard]] static AppRoot* of(const QWidget* screen);

    [[nodiscard]] bool isReloading() const { return m_reloading; }
    [[nodiscard]] QString scopeKey() const;
    [[nodiscard]] const DeviceIdentity& identity() const { return m_identity; }
    [[nodiscard]] const std::shared_ptr<AppDatabase>& database() const { return m_database; }
    // The current container; null while reloading.
    [[nodiscard]] ProviderContainer* container() const { return m_container.get(); }
    [[nodiscard]] AppView* appView() const { return m_view; }

    // Closes the database, opens it again (applying a pending restore), bootstraps the identity
    // and rebuilds the application; a white screen with a progress indicator stands in
    // meanwhile. A failure leaves the white screen and reaches the caller. Completes with true.
    QCoro::Task<bool> reloadApp();
    // Bootstraps the identity again on the open database and rebuilds the container.
    QCoro::Task<void> refreshDeviceIdentity();

signals:
    // A new container and AppView are shown.
    void rebuilt();

private:
    void buildContainer();
    void retireView();

    AppContext m_context;
    std::shared_ptr<AppDatabase> m_database;
    DeviceIdentity m_identity;
    bool m_reloading = false;
    QStackedLayout* m_stack;
    QWidget* m_reloadingScreen;
    QPointer<AppView> m_view;
    std::unique_ptr<ProviderContainer> m_container;
};

// The root's reload action for a screen, or none when no root is above it.
[[nodiscard]] std::function<QCoro::Task<bool>()> reloadAppAction(const QWidget* screen);
// Re-runs the identity bootstrap of the root above `screen`; nothing when there is none.
QCoro::Task<void> refreshDeviceIdentity(const QWidget* screen);
