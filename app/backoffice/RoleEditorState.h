#pragma once

// What the role editor holds while it is open, without its widgets: the role (none for a new
// one), the typed name and the ticked permissions.
#include "backoffice/PermissionMatrix.h"
#include "core/errors/Result.h"
#include "data/tables/RolesTable.h"

#include <QString>

#include <optional>

// The fields a refusal of the save can belong to.
enum class RoleField
{
    name,
};

struct RoleEditorState
{
    std::optional<Role> role;
    QString name;
    PermissionMatrix matrix;

    // The editor's check: a required name.
    [[nodiscard]] std::optional<UserError> nameError() const;
    // The field that shows a refusal of the save; none: the form's message line.
    [[nodiscard]] static std::optional<RoleField> fieldOf(const UserError& error);
};
