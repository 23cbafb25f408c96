/*
 * Opens a role for editing, saves it through the staff repository and then refreshes the signed-in
 * session. The edits live in m_state, which save() reads when called; the name must have passed
 * nameError() before that, as save() does not check it.
 */
#include "backoffice/RoleEditorSession.h"

#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"

#include <utility>

QCoro::Task<std::shared_ptr<RoleEditorSession>> RoleEditorSession::open(StaffRepository& staff,
                                                                        StaffSessionNotifier& session,
                                                                        std::optional<Role> role)
{
    // A new role keeps this default state: no role, an empty name and a default matrix.
    RoleEditorState state;
    if (role) {
        state.name = role->name;
        QCoro::Task<QList<Permission>> reading = staff.rolePermissions(role->id);
        const QList<Permission> granted = co_await std::move(reading);
        state.matrix = PermissionMatrix(granted);
    }
    // Moved last, because the name and id are read from `role` above.
    state.role = std::move(role);
    co_return std::make_shared<RoleEditorSession>(staff, session, std::move(state));
}

RoleEditorSession::RoleEditorSession(StaffRepository& staff,
                                     StaffSessionNotifier& session,
                                     RoleEditorState state)
    : m_staff(staff)
    , m_session(session)
    , m_state(std::move(state))
{
}

QCoro::Task<std::optional<UserError>> RoleEditorSession::save()
{
    const std::optional<Role>& edited = m_state.role;
    const std::optional<QString> id = edited ? std::optional<QString>(edited->id) : std::nullopt;
    const std::optional<QString> systemKey = edited ? edited->systemKey : std::nullopt;
    QCoro::Task<Result<QString>> saving =
        m_staff.saveRole(id, m_state.name, m_state.matrix.selected(), systemKey);
    const Result<QString> saved = co_await std::move(saving);
    // A refusal returns before the refresh, so the session is read again only after a successful
    // write.
    if (!saved)
        co_return saved.error();
    // Whatever role was edited: it may be the signed-in member's.
    QCoro::Task<void> refreshing = m_session.refreshSession();
    co_await std::move(refreshing);
    co_return std::nullopt;
}
