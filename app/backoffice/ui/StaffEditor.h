#pragma once

#include "backoffice/StaffEditorState.h"
#include "backoffice/ui/StaffServices.h"
#include "data/tables/UsersTable.h"
#include "shell/ui/EditorForm.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class FormDropDown;
class FormTextField;
class InitialsAvatar;

// The staff editor's form: the avatar following the typed name and chosen colour, the name, the
// role, the PIN (digits only, at most 6), the interface language, the colour and the active
// switch, bound to the editor's state.
// Keys: "staff-name", "staff-role", "staff-pin", "staff-locale", "swatch-<colour>", "staff-active",
// the avatar "staff-avatar".
class StaffForm final : public EditorForm
{
    Q_OBJECT

public:
    StaffForm(StaffEditorState& state, QWidget* parent = nullptr);

protected:
    bool showChecks() override;
    [[nodiscard]] FormField* fieldFor(const UserError& error) override;

private:
    StaffEditorState& m_state;
    InitialsAvatar* m_avatar;
    FormTextField* m_name;
    FormDropDown* m_role;
    FormTextField* m_pin;
};

// Opens the staff editor over `context` for `user` (none: a new member) and completes when its
// panel has closed: true when it saved. Opens nothing when there is no live role or when
// `context` is gone once the roles are read. After a save of the signed-in member their session
// is read again, so a new role, language or name applies at once and a member who deactivated
// themselves is signed out; a save is shown with the notice "Saved" while `context` is shown.
QCoro::Task<bool> editStaffMember(QWidget* context, StaffServices services, std::optional<User> user);
