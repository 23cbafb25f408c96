/*
 * Shows the active staff as tiles and signs a member in by PIN. Two live queries feed the screen,
 * one with the members and one with the role names, and either may answer first. Each new list or
 * failure rebuilds the staff area from the stored members and failure text, while new role names
 * only change labels on the tiles already there. Pressing a tile starts a coroutine that asks for
 * the PIN in a sheet and, once a session comes back, signs in through the session notifier. The
 * network services are started once, after the first list or failure.
 */
#include "backoffice/ui/StaffLoginScreen.h"

#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"
#include "core/config/Preferences.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/LiveQuery.h"
#include "shell/AppLocalizations.h"
#include "shell/BackgroundService.h"
#include "shell/DeviceSettings.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/AfterPaint.h"
#include "shell/ui/AppAnimationView.h"
#include "shell/ui/BrandLogo.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/InitialsAvatar.h"
#include "shell/ui/PinEntryView.h"
#include "shell/ui/StaggeredEntrance.h"
#include "shell/ui/Widgets.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A device that signs in against a main register's staff: it has a stored pairing.
bool pairedToHub(const Preferences& prefs)
{
    const DeviceSettings device = loadDeviceSettings(prefs);
    // All the conditions must hold. A device with a hub address but no branch id, or one whose
    // mode is not set yet, counts as unpaired and gets the plain "no staff" text for an empty
    // list.
    return device.mode && *device.mode != DeviceMode::hub && prefs.contains(QStringLiteral("hub.host")) &&
           prefs.contains(QStringLiteral("device.branchId"));
}

// A member's card: the avatar 88 across, the name in at most two lines, the role name.
class StaffProfileTile final : public QAbstractButton
{
public:
    StaffProfileTile(const User& user, const QString& roleName, int width, QWidget* parent)
        : QAbstractButton(parent)
    {
        // showRoleNames() finds the tile again by this name, so the prefix and the id must stay
        // the same in both places.
        setObjectName(QStringLiteral("staff-") + user.id);
        setCursor(Qt::PointingHandCursor);
        setFixedWidth(width);
        auto* card = new QFrame(this);
        card->setProperty("card", true);
        // The card covers the whole button. With this attribute the mouse events pass through it
        // and its labels to the button, which otherwise would not be clicked.
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(16, 20, 16, 20);
        layout->setSpacing(10);
        layout->addWidget(new InitialsAvatar(user.name, user.avatarColor, 88, card), 0, Qt::AlignHCenter);
        auto* name = makeLabel(user.name, TextStyle::titleMedium, card);
        name->setObjectName(QStringLiteral("staffTileName"));
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        // Word wrap alone would let a long name grow without limit; the height of two text lines
        // cuts it off.
        name->setMaximumHeight(2 * name->fontMetrics().lineSpacing());
        layout->addWidget(name);
        auto* role = makeLabel(roleName, TextStyle::bodyMedium, card, 600);
        role->setObjectName(QStringLiteral("staffTileRole"));
        role->setAlignment(Qt::AlignCenter);
        layout->addWidget(role);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(card);
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so it has to be defined. Nothing is drawn
    // here because the card inside gives the tile its looks.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

StaffLoginServices StaffLoginServices::from(ProviderContainer& container)
{
    return {container.read(sharedPreferencesProvider), container.read(networkServicesProvider),
            container.read(staffRepositoryProvider), container.read(staffSessionProvider)};
}

// Lays out the fixed heading and an empty staff area, then starts the queries. Whether the device
// is paired is read once, before them, and kept for the life of the screen.
StaffLoginScreen::StaffLoginScreen(StaffLoginServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_pairedDevice(pairedToHub(services.prefs))
{
    setObjectName(QStringLiteral("staffLoginScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    m_outer = new QVBoxLayout(content);
    m_outer->setSpacing(0);
    m_outer->addWidget(new BrandLogo(48, false, content), 0, Qt::AlignHCenter);
    m_outer->addSpacing(24);
    auto* title = makeLabel(l10n.pick(QStringLiteral("Personel Girişi"), QStringLiteral("Staff Login")),
                            TextStyle::headlineMedium, content, 800);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    m_outer->addWidget(title);
    m_outer->addSpacing(8);
    auto* line = makeLabel(l10n.pick(QStringLiteral("Vardiyanızı başlatmak için profilinizi seçin"),
                                     QStringLiteral("Select your profile to start your shift")),
                           TextStyle::bodyLarge, content);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    setMuted(line);
    m_outer->addWidget(line);
    m_outer->addSpacing(32);
    m_staffArea = new QWidget(content);
    m_staffArea->setObjectName(QStringLiteral("loginStaffArea"));
    // The layout installs itself on the area. showStaff() fetches it from there and uses it
    // unchecked, so it must exist before the first call.
    new QVBoxLayout(m_staffArea);
    m_staffArea->layout()->setContentsMargins(0, 0, 0, 0);
    m_outer->addWidget(m_staffArea);
    m_outer->addStretch();
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    StaffRepository& staff = services.staff;
    // A list that arrives clears an earlier failure, so the screen recovers by itself once the
    // query works again.
    LiveQuery* members = staff.watchStaff(
        this,
        [this](const QList<User>& users) {
            m_staff = users;
            m_failure.reset();
            showStaff();
        },
        true);
    // The last list is kept, but showStaff() looks at the failure first, so the message replaces
    // the tiles.
    connect(members, &LiveQuery::failed, this, [this](const QString& message) {
        m_failure = message;
        showStaff();
    });
    // The names are replaced as a whole, so a role that is gone leaves no name behind. If this
    // answers before the members do, there are no tiles yet and the names wait in the map.
    staff.watchRoles(this, [this](const QList<Role>& roles) {
        m_roleNames.clear();
        for (const Role& role : roles)
            m_roleNames.insert(role.id, role.name);
        showRoleNames();
    });
    // Gives the area its first content; with no list and no failure yet, that is the busy
    // indicator.
    showStaff();
}

// On a compact screen two tiles fill a row: 48 is the two margins of 16 and the gap of 16, so a
// width of 360 gives (360 - 48) / 2 = 156. At 280 the result would be 116 and is raised to 120,
// and two tiles no longer fit side by side.
int StaffLoginScreen::tileWidth() const { return isCompact() ? std::max(120, (width() - 48) / 2) : 200; }

void StaffLoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int margin = isCompact() ? 16 : 64;
    m_outer->setContentsMargins(margin, margin, margin, margin);
    // The tiles have a fixed width, so the layout cannot adapt them; they are set again on every
    // resize. There are none while a message or the busy indicator is shown.
    if (m_tiles) {
        for (auto* tile : m_tiles->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            tile->setFixedWidth(tileWidth());
    }
}

// Rebuilds the staff area from scratch. The order of the checks matters: a failure hides an older
// list, no list yet means loading, an empty list gets an explanation, and only then come the
// tiles.
void StaffLoginScreen::showStaff()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    QLayout* area = m_staffArea->layout();
    // takeAt hands over the layout item but not its widget, so both are released here. The widget
    // is hidden at once because deleteLater waits for the event loop, and until then it would
    // still be seen beside the new content.
    while (QLayoutItem* item = area->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old tiles are on their way to deletion. The early returns below leave this null, which
    // is how resizeEvent() and showRoleNames() know there is nothing to update.
    m_tiles = nullptr;
    // A failure counts as well as a list, so a device whose query failed still gets its network.
    // The flag keeps later rebuilds from starting it again.
    if ((m_staff || m_failure) && !m_networkAsked) {
        // A terminal or waiter device receives the staff rows from the main register before
        // anyone has signed in; the main register serves them. Started once the first list is
        // on the screen: the hub's server loads its network plug-ins on this thread.
        m_networkAsked = true;
        runAfterNextPaint(m_staffArea, [network = &m_services.network] { network->start(); });
    }
    if (m_failure) {
        area->addWidget(new EmptyState(AppIcon::error, *m_failure, std::nullopt, nullptr, m_staffArea));
        return;
    }
    if (!m_staff) {
        auto* loading = new BusyIndicator(36, 4, m_staffArea);
        area->addWidget(loading);
        area->setAlignment(loading, Qt::AlignHCenter);
        return;
    }
    if (m_staff->isEmpty()) {
        QWidget* empty = nullptr;
        // On a paired device an empty list may only mean that the rows have not arrived, so it
        // shows a waiting message; elsewhere it says that there is no active staff.
        if (m_pairedDevice) {
            empty = new QWidget(m_staffArea);
            auto* column = new QVBoxLayout(empty);
            column->setSpacing(12);
            column->addWidget(new AppAnimationView(AppAnimation::loading, 96, AppIcon::hourglass, empty), 0,
                              Qt::AlignHCenter);
            auto* heading = makeLabel(l10n.pick(QStringLiteral("Personel listesi kasadan alınıyor…"),
                                                QStringLiteral("Fetching staff from the till…")),
                                      TextStyle::titleMedium, empty);
            heading->setAlignment(Qt::AlignCenter);
            column->addWidget(heading);
            auto* hint = makeLabel(
                l10n.pick(QStringLiteral(
                              "Cihaz Hub'a bağlanınca aktif personel burada görünür. Uzun sürerse Hub'ın "
                              "açık ve aynı ağda olduğunu kontrol edin."),
                          QStringLiteral(
                              "Active staff appear here once the device reaches the Hub. If it takes long, "
                              "check that the Hub is running on the same network.")),
                TextStyle::bodyMedium, empty);
            hint->setAlignment(Qt::AlignCenter);
            hint->setWordWrap(true);
            setMuted(hint);
            column->addWidget(hint);
        } else {
            empty = new EmptyState(AppIcon::people,
                                   l10n.pick(QStringLiteral("Aktif personel bulunamadı"),
                                             QStringLiteral("No active staff found")),
                                   std::nullopt, nullptr, m_staffArea);
        }
        // Both variants share one name, so the empty state can be found without knowing which of
        // them is shown.
        empty->setObjectName(QStringLiteral("login-no-users"));
        area->addWidget(empty);
        return;
    }
    m_tiles = new QWidget(m_staffArea);
    m_tiles->setObjectName(QStringLiteral("loginTiles"));
    auto* flow = new FlowLayout(m_tiles, 16, 16);
    flow->setRowAlignment(Qt::AlignHCenter);
    int index = 0;
    for (const User& user : *m_staff) {
        // A role that is not in the map gives an empty text, which showRoleNames() fills in when
        // the names arrive.
        auto* tile = new StaffProfileTile(user, m_roleNames.value(user.roleId), tileWidth(), m_tiles);
        // Each tile enters a little after the one before it: 0 for the first, 120 for the fourth.
        // From the ninth on the value stays at 320, so a long list does not keep the last tiles
        // waiting.
        new StaggeredEntrance(tile, std::min(index, 8) * 40);
        // The user is captured by value because the next update replaces the list that the loop
        // variable refers to.
        connect(tile, &QAbstractButton::clicked, this, [this, user] { startPinLogin(user); });
        flow->addWidget(tile);
        ++index;
    }
    area->addWidget(m_tiles);
}

void StaffLoginScreen::showRoleNames()
{
    // Only the labels change: the tiles (and their entrance) stay.
    if (!m_tiles || !m_staff)
        return;
    // A member without a tile is passed over.
    for (const User& user : *m_staff) {
        if (auto* tile = m_tiles->findChild<QWidget*>(QStringLiteral("staff-") + user.id)) {
            if (auto* role = tile->findChild<QLabel*>(QStringLiteral("staffTileRole")))
                role->setText(m_roleNames.value(user.roleId));
        }
    }
}

// Drops the returned task on purpose: a QCoro coroutine starts at once and runs on without its
// task. The user is copied into it, so the reference need not last.
void StaffLoginScreen::startPinLogin(const User& user) { signInWithPin(user); }

QCoro::Task<void> StaffLoginScreen::signInWithPin(User user)
{
    StaffSessionNotifier& session = m_services.session;
    // The notifier may be destroyed while the sheet is open, so the code after each wait goes
    // through this pointer and not the reference.
    QPointer<StaffSessionNotifier> notifier(&session);
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto builder = [notifier, user, l10n](CompactDialog* dialog) -> QWidget* {
        PinEntryOptions options;
        options.header = [user](QWidget* parent) {
            return new InitialsAvatar(user.name, user.avatarColor, 84, parent);
        };
        options.title = user.name;
        options.message = l10n.pick(QStringLiteral("PIN kodunuzu girin"), QStringLiteral("Enter your PIN"));
        options.confirmLabel = l10n.pick(QStringLiteral("Giriş Yap"), QStringLiteral("Unlock"));
        options.cancel = [dialog] { dialog->dismiss(); };
        QPointer<CompactDialog> guardedDialog(dialog);
        // Checks one PIN. A returned text is the error for the entry view; no value means there is
        // no error to show.
        options.submit = [notifier, user, l10n,
                          guardedDialog](QString pin) -> QCoro::Task<std::optional<QString>> {
            if (!notifier)
                co_return std::nullopt;
            QCoro::Task<LoginResult> attempting = notifier->attemptPinLogin(user, std::move(pin));
            const LoginResult result = co_await std::move(attempting);
            // std::get throws unless the result is a LoginOk, so loginMessage must return an error
            // for each other kind of result.
            if (const std::optional<UserError> error = loginMessage(result))
                co_return error->text(l10n.language());
            if (guardedDialog)
                guardedDialog->finish(std::get<LoginOk>(result).session);
            co_return std::nullopt;
        };
        return new PinEntryView(std::move(options), dialog);
    };
    QCoro::Task<std::optional<StaffSession>> asking = showAppBottomSheet<StaffSession>(this, builder);
    const std::optional<StaffSession> signedIn = co_await std::move(asking);
    // There is no session when the sheet was closed without a successful PIN. From here on no
    // member of the screen is used, so the screen itself may already be gone.
    if (!signedIn || !notifier)
        co_return;
    // Nobody awaits this coroutine, so an exception that left it would go unnoticed; it is logged
    // here instead.
    try {
        QCoro::Task<void> signing = notifier->signIn(*signedIn);
        co_await std::move(signing);
    } catch (...) {
        // The member is signed in; only the record of it failed.
        logError(QStringLiteral("Oturum açma kaydı yazılamadı"), describeException(std::current_exception()));
    }
}
