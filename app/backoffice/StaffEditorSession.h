#pragma once

// One opening of the staff editor, without its widgets: it reads the roles a member can hold,
// holds the edits (StaffEditorState), saves them and names the field a refusal of the save
// belongs to. A save of the signed-in member reads their session again, so a changed role or
// a deactivation takes effect at once. The form shows the session and calls its save.
#include "backoffice/StaffEditorState.h"
#include "core/errors/Result.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class StaffRepository;
class StaffSessionNotifier;

class StaffEditorSession
{
public:
    // None while there is no role (a member needs one).
    [[nodiscard]] static QCoro::Task<std::shared_ptr<StaffEditorSession>> open(StaffRepository& staff,
                                                                               StaffSessionNotifier& session,
                                                                               std::optional<User> user);

    StaffEditorSession(StaffRepository& staff, StaffSessionNotifier& session, StaffEditorState state);

    [[nodiscard]] StaffEditorState& state() { return m_state; }
    [[nodiscard]] const StaffEditorState& state() const { return m_state; }

    // Writes the member (with the new PIN's hash when one was typed); the repository's refusal
    // when it refuses (nothing is written then). Only after the state's checks passed.
    [[nodiscard]] QCoro::Task<std::optional<UserError>> save();

    // The field that shows a refusal of save(); none: the form's message line.
    [[nodiscard]] static std::optional<StaffField> fieldOf(const UserError& error)
    {
        return StaffEditorState::fieldOf(error);
    }

private:
    StaffRepository& m_staff;
    StaffSessionNotifier& m_session;
    StaffEditorState m_state;
};
