#pragma once

#include "shell/ShellSection.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class AppRouter;
class QAbstractButton;
class ProviderContainer;
class QHBoxLayout;
class QVBoxLayout;

// The frame around every signed-in page: the sections offered to this device and member (a rail
// with the logo and the profile button from 600 wide, a bottom bar with a "Profile" entry below
// that), the profile menu with "Sign out", and the page. When first shown it starts the
// background services of the scope, and while shown it turns their events into notices and
// dialogs: a failed print or a new online order plays its alert sound and shows a 4 s notice
// with a way to the page concerned; new preview outputs and an available update open their
// dialogs. After each sign-in it asks, once, whether the day should be opened.
// Keys: "nav-<section>", "shell-profile", "shell-lock", "profile-name", "shellContent",
// notices "print-failed" and "online-order-new".
class AppShell final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int railFrom = 600;

    AppShell(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~AppShell() override;

    // Shows the page of `location` (the previous page goes).
    void setContent(QWidget* page, const QString& location);
    void setLocation(const QString& location);
    [[nodiscard]] QWidget* contentArea() const { return m_contentArea; }
    [[nodiscard]] QWidget* page() const { return m_page; }
    [[nodiscard]] bool hasRail() const { return m_rail && m_rail->isVisibleTo(this); }
    [[nodiscard]] QList<ShellSection> visibleSections() const { return m_visible; }
    [[nodiscard]] ShellSection selectedSection() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildNavigation();
    void applyWidth();
    void openProfileMenu();
    void signOut();
    void startBackgroundServices();
    void connectEvents();
    void promptOpeningCashOnce();
    QWidget* makeProfileHeader(QWidget* parent) const;

    ProviderContainer& m_container;
    AppRouter& m_router;
    QString m_location;
    QList<ShellSection> m_visible;
    // The entries of the rail and of the bottom bar, to mark the selected one.
    QList<std::pair<ShellSection, QPointer<QAbstractButton>>> m_entries;
    QHash<QString, QString> m_roleNames;
    QWidget* m_rail = nullptr;
    QWidget* m_railDivider = nullptr;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_contentArea;
    QVBoxLayout* m_contentLayout;
    QPointer<QWidget> m_page;
    QString m_lastPreviewOutput;
    bool m_servicesStarted = false;
};
