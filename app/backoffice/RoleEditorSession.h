#pragma once

// One opening of the role editor, without its widgets: it reads a stored role's permissions,
// holds the edits (RoleEditorState), saves them and names the field a refusal of the save
// belongs to. Every save reads the signed-in member's session again, as the role may be theirs.
// The form shows the session and calls its save.
#include "backoffice/RoleEditorState.h"
#include "core/errors/Result.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class StaffRepository;
class StaffSessionNotifier;

class RoleEditorSession
{
public:
    // For a stored role, reads its name and granted permissions first.
    [[nodiscard]] static QCoro::Task<std::shared_ptr<RoleEditorSession>> open(StaffRepository& staff,
                                                                              StaffSessionNotifier& session,
                                                                              std::optional<Role> role);

    RoleEditorSession(StaffRepository& staff, StaffSessionNotifier& session, RoleEditorState state);

    [[nodiscard]] RoleEditorState& state() { return m_state; }
    [[nodiscard]] const RoleEditorState& state() const { return m_state; }

    // Writes the role with its permissions in one transaction; the repository's refusal when it
    // refuses (nothing is written then). Only after the state's check passed.
    [[nodiscard]] QCoro::Task<std::optional<UserError>> save();

    // The field that shows a refusal of save(); none: the form's message line.
    [[nodiscard]] static std::optional<RoleField> fieldOf(const UserError& error)
    {
        return RoleEditorState::fieldOf(error);
    }

private:
    StaffRepository& m_staff;
    StaffSessionNotifier& m_session;
    RoleEditorState m_state;
};
