/*
 * Opens a staff editing session once the roles have been read and later hands its edits to the
 * repository. Both steps are coroutines: the repository, the notifier and, during a save, the
 * session object itself must stay alive until the task finishes. The id that a save returns
 * decides whether the signed-in member's own session is read again.
 */
#include "backoffice/StaffEditorSession.h"

#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"

#include <utility>

QCoro::Task<std::shared_ptr<StaffEditorSession>> StaffEditorSession::open(StaffRepository& staff,
                                                                          StaffSessionNotifier& session,
                                                                          std::optional<User> user)
{
    QCoro::Task<QList<Role>> reading = staff.listRoles();
    QList<Role> roles = co_await std::move(reading);
    // Checked before the state is built, because its constructor asserts that there is at least
    // one role. Callers must test the returned pointer for null.
    if (roles.isEmpty())
        co_return std::shared_ptr<StaffEditorSession>();
    co_return std::make_shared<StaffEditorSession>(staff, session,
                                                   StaffEditorState(std::move(user), std::move(roles)));
}

StaffEditorSession::StaffEditorSession(StaffRepository& staff,
                                       StaffSessionNotifier& session,
                                       StaffEditorState state)
    : m_staff(staff)
    , m_session(session)
    , m_state(std::move(state))
{
}

QCoro::Task<std::optional<UserError>> StaffEditorSession::save()
{
    // No id makes the repository create a member; otherwise the existing row is updated.
    const std::optional<QString> id =
        m_state.user() ? std::optional<QString>(m_state.user()->id) : std::nullopt;
    QCoro::Task<Result<QString>> saving = m_staff.saveStaffMember(m_state.changes(), id, m_state.pinToSave());
    const Result<QString> saved = co_await std::move(saving);
    if (!saved)
        co_return saved.error();
    if (m_session.session() && m_session.session()->user.id == *saved) {
        QCoro::Task<void> refreshing = m_session.refreshSession();
        co_await std::move(refreshing);
    }
    co_return std::nullopt;
}
