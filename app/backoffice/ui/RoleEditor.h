#pragma once

#include "backoffice/RoleEditorState.h"
#include "backoffice/ui/StaffServices.h"
#include "data/tables/RolesTable.h"
#include "shell/ui/EditorForm.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class FormTextField;
class QCheckBox;

// The role editor's form: the name, then per permission group a heading with a three-state box
// (all, some or none of the group ticked) and one check row per permission. Ticking changes only
// the state; nothing is written before saving.
// Keys: "role-name", group boxes "permission-group-<group>", rows "permission-<key>".
class RoleForm final : public EditorForm
{
    Q_OBJECT

public:
    RoleForm(RoleEditorState& state, QWidget* parent = nullptr);

protected:
    bool showChecks() override;
    [[nodiscard]] FormField* fieldFor(const UserError& error) override;

private:
    void showSelection();

    RoleEditorState& m_state;
    FormTextField* m_name;
    QHash<PermissionGroup, QCheckBox*> m_groupBoxes;
    QHash<Permission, QCheckBox*> m_permissionBoxes;
};

// The key of a permission group in widget keys: "ticket", "items", "payment", "customers",
// "reports", "admin".
[[nodiscard]] QString permissionGroupKey(PermissionGroup group);

// Opens the role editor over `context` for `role` (none: a new one) and completes when its panel
// has closed: true when it saved. After a save the signed-in member's session is read again, so a
// change to their own role applies at once; a save is shown with the notice "Saved" while
// `context` is shown.
QCoro::Task<bool> editRole(QWidget* context, StaffServices services, std::optional<Role> role);
