/*
 * Frames the signed-in pages with navigation and connects application events to sounds, notices
 * and dialogs. The router passes each page to setContent, while rebuildNavigation creates both a
 * side rail and a bottom bar and applyWidth shows the one that fits. A change of session or device
 * mode rebuilds the navigation; a change of location only moves the mark. Entries don't switch
 * pages themselves but call the router, which comes back through setContent or setLocation.
 * Background services start when the shell is first shown.
 */
#include "shell/ui/AppShell.h"

#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"
#include "core/logging/ErrorHooks.h"
#include "shell/AlertSoundPlayer.h"
#include "shell/AlertSoundSettings.h"
#include "shell/AppLocalizations.h"
#include "shell/AppUpdateNotifier.h"
#include "shell/BackgroundService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/ShellEvents.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/BrandLogo.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/InitialsAvatar.h"
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/SyncBanner.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/UpdateDialog.h"
#include "shell/ui/Widgets.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The settings case leaves the switch to share the final return, which also serves a value outside
// the enumerators.
AppIcon iconOf(ShellSection section)
{
    switch (section) {
    case ShellSection::tables:
        return AppIcon::tables;
    case ShellSection::sales:
        return AppIcon::bolt;
    case ShellSection::online:
        return AppIcon::globe;
    case ShellSection::customers:
        return AppIcon::people;
    case ShellSection::reports:
        return AppIcon::reports;
    case ShellSection::finance:
        return AppIcon::wallet;
    case ShellSection::settings:
        break;
    }
    return AppIcon::settings;
}

// One entry of the rail or the bottom bar: the icon in a pill when selected, the label below.
class NavEntry final : public QAbstractButton
{
public:
    // Shows either an icon or an avatar. A given avatar becomes a child of the entry, so the
    // caller may create it without a parent.
    NavEntry(const QString& label,
             std::optional<AppIcon> icon,
             QWidget* avatar,
             bool selected,
             QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_selected(selected)
    {
        setText(label);
        setFont(textFont(TextStyle::labelMedium, selected ? 600 : 500));
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(64, 64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (avatar) {
            avatar->setParent(this);
            // Lets clicks on the avatar reach the button beneath it; otherwise the middle of the
            // entry would not react.
            avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_avatar = avatar;
        }
    }

    [[nodiscard]] QSize sizeHint() const override { return QSize(80, 64); }

    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        setFont(textFont(TextStyle::labelMedium, selected ? 600 : 500));
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Centres the avatar on the line where an icon would sit. In an entry 80 wide, a 26 x 26
        // avatar goes to x = 27 and y = 8 + (24 - 26) / 2 = 7, so its middle is at 20, as is the
        // pill's.
        if (m_avatar)
            m_avatar->move((width() - m_avatar->width()) / 2, 8 + (24 - m_avatar->height()) / 2);
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pill covers y 4 to 36 with its centre at 20, which puts a 24-pixel icon at y 8 to
        // 32. At the minimum width of 64 it leaves 4 pixels on each side.
        const QRectF pill((width() - 56) / 2.0, 4, 56, 32);
        if (m_selected || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_selected ? theme.primaryContainer() : theme.outlineVariant());
            painter.drawRoundedRect(pill, 16, 16);
        }
        const QColor foreground = m_selected ? theme.primary() : theme.onSurface();
        if (m_icon)
            painter.drawPixmap(QPointF(pill.center().x() - 12, pill.center().y() - 12),
                               iconPixmap(*m_icon, foreground, 24, devicePixelRatioF()));
        // The label starts at 38, just below the pill, and is cut with an ellipsis to the width
        // less 4, so 76 pixels in an entry 80 wide.
        painter.setPen(foreground);
        painter.setFont(font());
        painter.drawText(QRect(0, 38, width(), height() - 38), Qt::AlignHCenter | Qt::AlignTop,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width() - 4));
    }

private:
    // Empty for the profile entry of a signed-in member, which shows an avatar instead.
    std::optional<AppIcon> m_icon;
    QWidget* m_avatar = nullptr;
    bool m_selected;
};

// A clickable avatar: the rail's profile button.
class AvatarButton final : public QAbstractButton
{
public:
    // Takes over the avatar and copies its size once, so the avatar must have its final size
    // before it is passed in.
    AvatarButton(QWidget* avatar, QWidget* parent)
        : QAbstractButton(parent)
    {
        avatar->setParent(this);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(avatar->size());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QAbstractButton leaves this pure virtual. Nothing is drawn because the avatar, a child
    // widget, paints itself.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

AppShell::AppShell(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_contentArea(new QWidget(this))
    , m_contentLayout(new QVBoxLayout(m_contentArea))
{
    setObjectName(QStringLiteral("appShell"));
    m_contentArea->setObjectName(QStringLiteral("shellContent"));
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    // Above every page, in both layouts, while the main register cannot be reached.
    m_contentLayout->addWidget(new SyncBanner(container.shared(syncStatusFeedProvider), m_contentArea));

    StaffSessionNotifier& session = container.read(staffSessionProvider);
    // Rebuilds the entries at once but puts the cash prompt off to the next turn of the event
    // loop, so that a dialog can't open in the middle of the signal's delivery.
    connect(&session, &StaffSessionNotifier::sessionChanged, this, [this] {
        rebuildNavigation();
        QTimer::singleShot(0, this, &AppShell::promptOpeningCashOnce);
    });
    connect(&container.read(deviceSettingsProvider), &DeviceSettingsNotifier::deviceModeChanged, this,
            &AppShell::rebuildNavigation);
    // Each delivery replaces the whole map, so a role that is gone leaves no old name behind. The
    // profile header looks names up when it is built, so a later change shows the next time the
    // menu opens.
    container.read(staffRepositoryProvider).watchRoles(this, [this](const QList<Role>& roles) {
        m_roleNames.clear();
        for (const Role& role : roles)
            m_roleNames.insert(role.id, role.name);
    });
    connectEvents();
    // Runs last, when the content area and the event connections exist. The hook is optional.
    if (const ShellDialogs& dialogs = container.read(shellDialogsProvider); dialogs.coverShell)
        dialogs.coverShell(this);
}

AppShell::~AppShell() = default;

// Becomes the owner of the page through the content area and disposes of the previous one. Passing
// the page already shown is allowed: it is kept and only the location is updated.
void AppShell::setContent(QWidget* page, const QString& location)
{
    if (m_page && m_page != page) {
        m_contentLayout->removeWidget(m_page);
        m_page->hide();
        // Deferred because the old page may be running the very click handler that caused this
        // navigation.
        m_page->deleteLater();
    }
    m_page = page;
    page->setParent(m_contentArea);
    m_contentLayout->addWidget(page);
    // A widget created in, or moved to, a parent that is already visible starts out hidden.
    page->show();
    setLocation(location);
}

void AppShell::setLocation(const QString& location)
{
    m_location = location;
    // The first location builds the navigation, since there is nothing to mark yet; later ones
    // reuse the entries.
    if (!m_rail) {
        rebuildNavigation();
        return;
    }
    // Only the marked entry follows the location; the entries themselves stay.
    const ShellSection selected = selectedSection();
    // The list holds the entries of the rail and of the bottom bar, so each visible section comes
    // up twice and the hidden layout is already right when the width changes.
    for (const auto& [section, entry] : m_entries) {
        // The cast holds because entryFor is the only place that adds to m_entries, and it adds
        // NavEntry objects.
        if (entry)
            static_cast<NavEntry*>(entry.data())->setSelected(section == selected);
    }
}

ShellSection AppShell::selectedSection() const { return selectedShellSection(m_location, m_visible); }

// Replaces the rail, divider, bottom bar and outer layout, while the content area and its page are
// carried over untouched. Anything that changes which sections are visible has to come through
// here, because setLocation only moves the mark.
void AppShell::rebuildNavigation()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const std::optional<StaffSession>& session = m_container.read(staffSessionProvider).session();
    // Must be assigned before selectedSection() is called, which chooses among m_visible. Without
    // a session no permissions are passed on.
    m_visible = visibleShellSections(m_container.read(deviceSettingsProvider).deviceMode(),
                                     session ? std::optional(session->permissions) : std::nullopt);
    const ShellSection selected = selectedSection();

    // Rebuilt whole: the entries depend on the member, the device mode and the location.
    for (QWidget* old : {m_rail, m_railDivider, m_bottomBar}) {
        // Hidden at once so that old and new never show together, but deleted later because one of
        // their buttons may be the sender of the signal being handled.
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    // A widget takes a second layout only once the first is gone. Deleting a layout, with the
    // column nested in it, leaves the widgets alive, so the content area can be placed again
    // below.
    delete layout();

    m_entries.clear();
    // Used for both bars during this call only, which is why it may hold l10n by reference. The
    // click handler outlives the call and therefore copies the path.
    auto entryFor = [this, selected, &l10n](ShellSection section, QWidget* parent) {
        auto* entry = new NavEntry(shellSectionLabel(section, l10n.isTurkish()), iconOf(section), nullptr,
                                   section == selected, parent);
        entry->setObjectName(QStringLiteral("nav-") + shellSectionName(section));
        const QString path = shellSectionPath(section);
        connect(entry, &QAbstractButton::clicked, this, [this, path] { m_router.go(path); });
        m_entries.append({section, entry});
        return entry;
    };

    m_rail = new QWidget(this);
    m_rail->setObjectName(QStringLiteral("navigationRail"));
    m_rail->setMinimumWidth(88);
    auto* rail = new QVBoxLayout(m_rail);
    rail->setContentsMargins(4, 16, 4, 16);
    rail->setSpacing(4);
    rail->addWidget(new BrandLogo(52, true, m_rail), 0, Qt::AlignHCenter);
    rail->addSpacing(12);
    for (ShellSection section : m_visible)
        rail->addWidget(entryFor(section, m_rail));
    rail->addStretch();
    // Without a member the rail has no profile button, while the bottom bar keeps its entry with a
    // person icon.
    if (session) {
        auto* profile = new AvatarButton(
            new InitialsAvatar(session->user.name, session->user.avatarColor, 40, m_rail), m_rail);
        profile->setObjectName(QStringLiteral("shell-profile"));
        profile->setToolTip(session->user.name);
        connect(profile, &QAbstractButton::clicked, this, &AppShell::openProfileMenu);
        rail->addWidget(profile, 0, Qt::AlignHCenter);
    }
    m_railDivider = makeDivider(this, Qt::Vertical);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    // A plain child widget doesn't fill its own background; with this set it paints the palette's
    // Window colour, which is changed to the theme's surface below.
    m_bottomBar->setAutoFillBackground(true);
    QPalette surface = m_bottomBar->palette();
    surface.setColor(QPalette::Window, AppTheme::of(this).surface());
    m_bottomBar->setPalette(surface);
    auto* bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(0);
    for (ShellSection section : m_visible)
        bar->addWidget(entryFor(section, m_bottomBar));
    // Created without a parent because the NavEntry below takes ownership of it.
    QWidget* avatar =
        session ? new InitialsAvatar(session->user.name, session->user.avatarColor, 26) : nullptr;
    // Never marked as selected: it opens a menu instead of a location, and it isn't added to
    // m_entries.
    auto* profileEntry =
        new NavEntry(l10n.pick(QStringLiteral("Profil"), QStringLiteral("Profile")),
                     session ? std::nullopt : std::optional(AppIcon::person), avatar, false, m_bottomBar);
    profileEntry->setObjectName(QStringLiteral("shell-profile"));
    connect(profileEntry, &QAbstractButton::clicked, this, &AppShell::openProfileMenu);
    bar->addWidget(profileEntry);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The hub connection banner of paired devices goes above the page once device sync exists.
    column->addWidget(m_contentArea, 1);
    column->addWidget(m_bottomBar);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_rail);
    root->addWidget(m_railDivider);
    // The stretch gives the column all the width that the rail and divider leave.
    root->addLayout(column, 1);
    // Both bars exist now and only one may show. If the shell is already visible, no resize need
    // follow to settle that.
    applyWidth();
}

void AppShell::applyWidth()
{
    // A width equal to railFrom already gets the rail.
    const bool rail = width() >= railFrom;
    // What goes away is hidden first: for a moment both would ask for their room, and a window
    // that is exactly wide enough would be made wider.
    QList<QWidget*> hide{m_bottomBar};
    QList<QWidget*> show{m_rail, m_railDivider};
    if (!rail)
        std::swap(hide, show);
    // The pointers may still be null here, as a resize can arrive before the first location has
    // built the navigation.
    for (QWidget* widget : hide) {
        if (widget)
            widget->hide();
    }
    for (QWidget* widget : show) {
        if (widget)
            widget->show();
    }
}

void AppShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void AppShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag is set before the services start, so a show event raised meanwhile can't start them
    // twice. It belongs to this shell: one that the router builds later calls start() again.
    if (!m_servicesStarted) {
        m_servicesStarted = true;
        startBackgroundServices();
    }
    // Tried on each show, because an attempt made while the shell was hidden gives up without
    // recording anything.
    QTimer::singleShot(0, this, &AppShell::promptOpeningCashOnce);
}

QWidget* AppShell::makeProfileHeader(QWidget* parent) const
{
    const std::optional<StaffSession>& session = m_container.read(staffSessionProvider).session();
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("profileMenuHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    // Without a session the header stays an empty row, so callers always get a widget to place.
    if (!session)
        return header;
    row->addWidget(new InitialsAvatar(session->user.name, session->user.avatarColor, 44, header));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(session->user.name, header);
    name->setObjectName(QStringLiteral("profile-name"));
    applyTextStyle(name, TextStyle::titleSmall);
    texts->addWidget(name);
    // An id that isn't in the map gives an empty name, and the role line is then left out.
    const QString roleName = m_roleNames.value(session->user.roleId);
    if (!roleName.isEmpty()) {
        auto* role = makeLabel(roleName, TextStyle::bodySmall, header);
        role->setObjectName(QStringLiteral("profile-role"));
        setMuted(role);
        texts->addWidget(role);
    }
    row->addLayout(texts, 1);
    return header;
}

void AppShell::openProfileMenu()
{
    // The bottom bar's profile entry exists without a member too; pressing it then does nothing.
    if (!m_container.read(staffSessionProvider).session())
        return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    // Shared by the popup and the sheet so both offer the same button. It holds l10n and theme by
    // reference and may therefore run only while this method does.
    auto makeSignOut = [&](QWidget* parent) {
        auto* button =
            new QPushButton(appIcon(AppIcon::logout, theme.error()),
                            l10n.pick(QStringLiteral("Çıkış yap"), QStringLiteral("Sign out")), parent);
        button->setObjectName(QStringLiteral("shell-lock"));
        button->setProperty("variant", QStringLiteral("dangerText"));
        return button;
    };
    if (hasRail()) {
        auto* menu = new QFrame(this, Qt::Popup);
        menu->setObjectName(QStringLiteral("profileMenu"));
        // A popup also closes on a press outside it; this frees it in that case as well as after
        // signing out.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setProperty("card", true);
        auto* layout = new QVBoxLayout(menu);
        layout->setContentsMargins(4, 4, 4, 8);
        layout->setSpacing(4);
        layout->addWidget(makeProfileHeader(menu));
        layout->addWidget(makeDivider(menu));
        QPushButton* signOutButton = makeSignOut(menu);
        layout->addWidget(signOutButton);
        connect(signOutButton, &QPushButton::clicked, this, [this, menu] {
            // Closed first, because signing out can lead the router to remove this shell, which is
            // the menu's parent.
            menu->close();
            signOut();
        });
        // Keeps long names from stretching the menu: a natural width of 200 becomes 240, and 350
        // becomes 300.
        menu->setFixedWidth(std::clamp(menu->sizeHint().width(), 240, 300));
        const QWidget* anchor = findChild<QWidget*>(QStringLiteral("shell-profile"));
        // This point is where the menu's lower left corner goes, 8 pixels to the right of the
        // button and level with its bottom edge. For a 40 x 40 button at (20, 700) on the screen
        // it is (68, 740), and a menu 150 high then starts at (68, 590).
        const QPoint corner = anchor ? anchor->mapToGlobal(QPoint(anchor->width() + 8, anchor->height()))
                                     : mapToGlobal(QPoint(96, height()));
        // The height is needed for the move, so the size has to be settled before it.
        menu->adjustSize();
        menu->move(corner - QPoint(0, menu->height()));
        menu->show();
        return;
    }
    // The layout with the bottom bar has no rail to anchor a popup to, so the same content goes
    // into a dialog.
    CompactDialog::open(this, [this, makeSignOut](CompactDialog* dialog) {
        auto* content = new QWidget(dialog);
        content->setObjectName(QStringLiteral("profileSheet"));
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(8, 16, 8, 16);
        layout->addWidget(makeProfileHeader(content));
        layout->addWidget(makeDivider(content));
        QPushButton* signOutButton = makeSignOut(content);
        layout->addWidget(signOutButton);
        // The sheet closes first, then the member is signed out.
        connect(signOutButton, &QPushButton::clicked, this, [this, dialog] {
            dialog->dismiss();
            signOut();
        });
        return content;
    });
}

// Only clears the session. The rest follows from its signals: the shell rebuilds on
// sessionChanged, and the router runs the redirects on signedInUserChanged.
void AppShell::signOut() { m_container.read(staffSessionProvider).clearSession(); }

void AppShell::startBackgroundServices()
{
    for (const Provider<BackgroundService>* service : shellBackgroundServices())
        m_container.read(*service).start();
}

void AppShell::connectEvents()
{
    ShellEvents& events = m_container.read(shellEventsProvider);
    // Reads the settings anew for each alert, so a changed sound applies from the next one on. The
    // handlers below keep their own copies of this function.
    auto playFor = [this](AlertEvent event) {
        const AlertSoundSetting setting =
            loadAlertSoundSettings(m_container.read(sharedPreferencesProvider)).value(event);
        // Runs on by itself: the notice does not wait for the sound.
        QCoro::Task<void> playing = m_container.read(alertPlayerProvider).play(setting);
        Q_UNUSED(playing);
    };
    connect(&events, &ShellEvents::printFailed, this, [this, playFor](const QString& printerName) {
        playFor(AlertEvent::warning);
        const AppLocalizations l10n = AppLocalizations::of(this);
        SnackBar::show(this,
                       l10n.pick(QStringLiteral("Yazdırılamadı: "), QStringLiteral("Could not print: ")) +
                           printerName,
                       SnackBarAction{l10n.pick(QStringLiteral("Yazıcılar"), QStringLiteral("Printers")),
                                      [this] { m_router.go(QStringLiteral("/settings/printers")); }},
                       QStringLiteral("print-failed"));
    });
    connect(&events, &ShellEvents::onlineOrderArrived, this,
            [this, playFor](const QString& platformName, const QString& externalId) {
                playFor(AlertEvent::onlineOrder);
                const AppLocalizations l10n = AppLocalizations::of(this);
                SnackBar::show(
                    this,
                    l10n.pick(QStringLiteral("Yeni online sipariş: "), QStringLiteral("New online order: ")) +
                        platformName + QStringLiteral(" #") + externalId,
                    SnackBarAction{l10n.pick(QStringLiteral("Göster"), QStringLiteral("Show")),
                                   [this] { m_router.go(QStringLiteral("/online")); }},
                    QStringLiteral("online-order-new"));
            });
    // The handlers hold a reference to the container's object and test its hooks when an event
    // arrives, so a hook set after this point still takes effect.
    ShellDialogs& dialogs = m_container.read(shellDialogsProvider);
    connect(&events, &ShellEvents::previewOutputsChanged, this, [this, &dialogs](const QStringList& outputs) {
        const QString first = outputs.isEmpty() ? QString() : outputs.first();
        // Only a new first output counts. After [A], the list [A, B] opens nothing but [B, A]
        // does; an empty list clears the memory, so A counts as new again.
        const bool fresh = !outputs.isEmpty() && first != m_lastPreviewOutput;
        // Remembered even when the dialog is already open, so the same output doesn't open it
        // again after it is closed.
        m_lastPreviewOutput = first;
        if (!fresh || (dialogs.previewDialogOpen && dialogs.previewDialogOpen()))
            return;
        if (dialogs.openPreviewDialog)
            dialogs.openPreviewDialog(this);
    });
    // A newer build found by the update check is offered over the shell.
    connect(&m_container.read(appUpdateNotifierProvider), &AppUpdateNotifier::offered, this,
            [this](const AppUpdate& update) {
                detachTask(showUpdateDialog(this, UpdateServices::from(m_container), update));
            });
    connect(&events, &ShellEvents::updateAvailable, this, [this, &dialogs] {
        if (dialogs.openUpdateDialog)
            dialogs.openUpdateDialog(this);
    });
}

void AppShell::promptOpeningCashOnce()
{
    const StaffSessionNotifier& session = m_container.read(staffSessionProvider);
    ShellDialogs& dialogs = m_container.read(shellDialogsProvider);
    // Needs a member, a visible shell and a counted login that hasn't been prompted for. The
    // session handler and the show event can both queue a call for one login, and the count lets
    // only the first through.
    if (!session.session() || !isVisible() || session.loginCount() == 0 ||
        session.loginCount() == dialogs.promptedLoginCount)
        return;
    // Recorded before the hook runs, so a second call during the prompt stops at the check above.
    // The count is kept outside the shell, so a rebuilt shell doesn't ask again for the same
    // login.
    dialogs.promptedLoginCount = session.loginCount();
    if (dialogs.promptOpeningCash)
        dialogs.promptOpeningCash(this);
}
