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

// The root view, the window's only content. It shows a progress screen while the application
// starts, then owns the preferences, the database, the identity and the token store for the
// life of the process and installs them in a provider container around the AppView. A reload
// (after a restore) or an identity refresh (after a pairing or the setup wizard) drops that
// container and builds a new one under a new scope key, so every service starts afresh.
class AppRoot final : public QWidget
{
    Q_OBJECT

public:
    enum class State
    {
        Starting,  // the progress screen, no container yet
        Showing,   // the container and its AppView
        Reloading, // the progress screen while the database is replaced
    };

    // The progress screen until `showApplication` hands over the start-up's context.
    explicit AppRoot(QWidget* parent = nullptr);
    // The application at once.
    explicit AppRoot(AppContext context, QWidget* parent = nullptr);
    ~AppRoot() override;

    // The root above `screen`, or null.
    [[nodiscard]] static AppRoot* of(const QWidget* screen);

    // Ends the start-up: takes the objects it made and shows the application.
    void showApplication(AppContext context);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isReloading() const { return m_state == State::Reloading; }
    [[nodiscard]] QString scopeKey() const;
    [[nodiscard]] const DeviceIdentity& identity() const { return m_identity; }
    [[nodiscard]] const std::shared_ptr<AppDatabase>& database() const { return m_database; }
    // The current container; null while starting or reloading.
    [[nodiscard]] ProviderContainer* container() const { return m_container.get(); }
    [[nodiscard]] AppView* appView() const { return m_view.get(); }

    // Closes the database, opens it again (applying a pending restore), bootstraps the identity
    // and rebuilds the application; the progress screen stands in meanwhile. A failure leaves
    // the progress screen and reaches the caller. Completes with true.
    QCoro::Task<bool> reloadApp();
    // Bootstraps the identity again on the open database and rebuilds the container.
    QCoro::Task<void> refreshDeviceIdentity();

signals:
    // A new container and AppView are shown.
    void rebuilt();

private:
    // The one place that picks the shown page: the progress screen, or the AppView.
    void setState(State state);
    void buildContainer();
    // Takes the view off the stack and out of the widget tree, so its owner decides when it
    // goes, whatever happens to the root meanwhile.
    [[nodiscard]] std::unique_ptr<AppView> takeView();

    AppContext m_context;
    std::shared_ptr<AppDatabase> m_database;
    DeviceIdentity m_identity;
    State m_state = State::Starting;
    QStackedLayout* m_stack;
    QWidget* m_progressScreen;
    // Declared after the container, so the screens go before the services they were handed.
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<AppView> m_view;
};

// The root's reload action for a screen, or none when no root is above it.
[[nodiscard]] std::function<QCoro::Task<bool>()> reloadAppAction(const QWidget* screen);
// Re-runs the identity bootstrap of the root above `screen`; nothing when there is none.
QCoro::Task<void> refreshDeviceIdentity(const QWidget* screen);
