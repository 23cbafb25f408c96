/*
 * Fills a searchable list with the staff and keeps it current from two live queries. One query
 * delivers the members and the other the roles; both store their result and then call showStaff,
 * which hands the stored members to the list items. The items call back for a member's search text
 * and row widget, and both callbacks read the role names stored at that moment. A click on a row
 * and the add button open the same editor, with and without a member.
 */
#include "backoffice/ui/StaffScreen.h"

#include "backoffice/StaffEditorState.h"
#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/StaffEditor.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/DeleteOutcome.h"
#include "shell/ui/InitialsAvatar.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SettingsListRow.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Nobody deletes their own row; a refusal (the last member who manages staff) is told as it is.
QCoro::Task<void> deleteMemberAndTell(StaffRepository* staff,
                                      StaffSessionNotifier* session,
                                      QPointer<QWidget> page,
                                      QString id)
{
    // The session is read when the deletion runs, not when the row was built, so a change of user
    // in between counts.
    if (session->session() && session->session()->user.id == id) {
        showDeleteOutcome(page, selfDeletionError());
        co_return;
    }
    auto deleting = deleteAndTell(page, staff->removeStaffMember(id));
    co_await std::move(deleting);
}

} // namespace

StaffScreen::StaffScreen(StaffServices services, QWidget* parent, DelayTimerFactory timers)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("staffScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Personel"), QStringLiteral("Staff"));
    options.subtitle =
        l10n.pick(QStringLiteral("Kullanıcılar, roller ve PIN"), QStringLiteral("Users, roles and PINs"));
    options.addLabel = l10n.pick(QStringLiteral("Yeni Personel"), QStringLiteral("New Staff Member"));
    options.addAction = [this] { editStaffMember(this, m_services, std::nullopt); };
    options.timers = std::move(timers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ListPage(std::move(options), this);
    layout->addWidget(m_page);
    // Must exist before the watches below start, because showStaff dereferences it. A member whose
    // role name is not known is found by name only.
    m_items = std::make_unique<ListPageItems<User>>(
        m_page,
        [this](const User& user) { return user.name + QLatin1Char(' ') + m_roleNames.value(user.roleId); },
        [this](const User& user, QWidget* rowParent) { return buildRow(user, rowParent); });

    StaffRepository& staff = services.staff;
    staff.watchStaff(this, [this](const QList<User>& users) {
        m_staff = users;
        showStaff();
    });
    staff.watchRoles(this, [this](const QList<Role>& roles) {
        // Emptied first, so a role that has left the list does not keep its old name here. The
        // members are then handed over again, since their subtitles and search texts contain role
        // names.
        m_roleNames.clear();
        for (const Role& role : roles)
            m_roleNames.insert(role.id, role.name);
        showStaff();
    });
}

// Defined here because the header only forward-declares ListPageItems, and the unique_ptr needs
// the complete type to delete it.
StaffScreen::~StaffScreen() = default;

// Does nothing until the first staff result, so roles that arrive first do not present an unloaded
// staff as an empty one.
void StaffScreen::showStaff()
{
    if (m_staff)
        m_items->setItems(*m_staff);
}

QWidget* StaffScreen::buildRow(const User& user, QWidget* parent)
{
    // The dash stands in while the roles are not loaded, or when the member's role is not among
    // them.
    QString subtitle = m_roleNames.value(user.roleId, QStringLiteral("—"));
    if (user.locale && !user.locale->isEmpty())
        subtitle += QStringLiteral(" · ") + nativeName(parseAppLanguage(user.locale));
    // The page is held as a QPointer because it can be destroyed while the deletion is still
    // running; the repository and the session are plain pointers and have to outlive it.
    auto* remove = new DeleteButton(
        user.name,
        [staff = &m_services.staff, session = &m_services.session, self = QPointer<QWidget>(this),
         id = user.id] { return deleteMemberAndTell(staff, session, self, id); },
        parent);
    auto* row = new SettingsListRow(QStringLiteral("user-") + user.id,
                                    new InitialsAvatar(user.name, user.avatarColor, 40), user.name, subtitle,
                                    QList<QWidget*>{remove}, parent);
    row->setActiveBadge(user.isActive);
    connect(row, &SettingsListRow::clicked, this, [this, user] { editStaffMember(this, m_services, user); });
    return row;
}
