/*
 * Shows the roles as a list that follows the repository. Two independent watches deliver the roles
 * and the permission counts; each stores its latest value and calls showRoles, which hands the
 * roles to the list items, and these build rows through buildRow. Editing and deleting start from
 * here, but their results are not used to update the list: changes come back through the watches.
 */
#include "backoffice/ui/RolesScreen.h"

#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/RoleEditor.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/DeleteOutcome.h"
#include "shell/ui/IconCircle.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SettingsListRow.h"

#include <QPointer>
#include <QVBoxLayout>

// Zero and one have their own wording, as English needs the singular for one. A count of 5 gives
// "5 permissions", or "5 yetki" in Turkish.
QString permissionCountText(int count, bool turkish)
{
    if (count == 0)
        return turkish ? QStringLiteral("Yetki yok") : QStringLiteral("No permissions");
    if (count == 1)
        return turkish ? QStringLiteral("1 yetki") : QStringLiteral("1 permission");
    return QString::number(count) + (turkish ? QStringLiteral(" yetki") : QStringLiteral(" permissions"));
}

namespace {

// A key that is present but empty counts as no key, so such a role can be deleted like any other.
bool isSystemRole(const Role& role) { return role.systemKey && !role.systemKey->isEmpty(); }

} // namespace

RolesScreen::RolesScreen(StaffServices services, QWidget* parent, DelayTimerFactory timers)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("rolesScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Roller ve Yetkiler"), QStringLiteral("Roles & Permissions"));
    options.subtitle =
        l10n.pick(QStringLiteral("Rol bazlı yetki matrisi"), QStringLiteral("Role-based permission matrix"));
    options.addLabel = l10n.pick(QStringLiteral("Yeni Rol"), QStringLiteral("New Role"));
    // The returned task is not kept: a QCoro coroutine starts at once and runs on without it.
    // std::nullopt opens the editor for a new role.
    options.addAction = [this] { editRole(this, m_services, std::nullopt); };
    options.timers = std::move(timers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ListPage(std::move(options), this);
    layout->addWidget(m_page);
    m_items = std::make_unique<ListPageItems<Role>>(
        m_page, [](const Role& role) { return role.name; },
        [this](const Role& role, QWidget* rowParent) { return buildRow(role, rowParent); });

    StaffRepository& staff = services.staff;
    // The watches start after m_items exists, because their callbacks reach it through showRoles.
    // Roles and counts may arrive in either order.
    staff.watchRoles(this, [this](const QList<Role>& roles) {
        m_roles = roles;
        showRoles();
    });
    staff.watchRolePermissionCounts(this, [this](const QHash<QString, int>& counts) {
        m_counts = counts;
        showRoles();
    });
}

// Defined here because the header only declares ListPageItems, and unique_ptr needs the complete
// type to delete it.
RolesScreen::~RolesScreen() = default;

// Counts that arrive before the roles are only stored. An empty role list is still a value, so it
// is passed on and clears the rows.
void RolesScreen::showRoles()
{
    if (m_roles)
        m_items->setItems(*m_roles);
}

// Builds one row from the latest stored counts. A system role with three grants reads "3
// permissions · System role"; a role of our own has an empty subtitle until the counts arrive.
QWidget* RolesScreen::buildRow(const Role& role, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    QStringList details;
    // The count shows once it is known; a role without grants is absent from the counts.
    if (m_counts)
        details.append(permissionCountText(m_counts->value(role.id), l10n.isTurkish()));
    if (isSystemRole(role))
        details.append(l10n.pick(QStringLiteral("Sistem rolü"), QStringLiteral("System role")));
    QList<QWidget*> trailing;
    if (!isSystemRole(role)) {
        trailing.append(new DeleteButton(
            role.name,
            [staff = &m_services.staff, self = QPointer<QWidget>(this), id = role.id] {
                return deleteAndTell(self, staff->deleteRole(id));
            },
            parent));
    }
    auto* row =
        new SettingsListRow(QStringLiteral("role-") + role.id, new IconCircle(AppIcon::shield, 20, 10),
                            role.name, details.join(QStringLiteral(" · ")), trailing, parent);
    // The lambda holds its own copy of the role, so the editor opens with the values this row was
    // built from.
    connect(row, &SettingsListRow::clicked, this, [this, role] { editRole(this, m_services, role); });
    return row;
}
