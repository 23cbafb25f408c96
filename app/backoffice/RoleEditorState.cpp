/*
 * Checks the typed role name with the shared required-name rule and maps refusals of a save to the
 * field that shows them.
 */
#include "backoffice/RoleEditorState.h"

#include "backoffice/BackofficeRefusal.h"
#include "backoffice/FieldRules.h"

std::optional<UserError> RoleEditorState::nameError() const { return checkRequiredName(name); }

std::optional<RoleField> RoleEditorState::fieldOf(const UserError& error)
{
    // Both name refusals land on the one field; others are not listed here.
    return fieldOfRefusal<BackofficeRefusal, RoleField>(error,
                                                        {
                                                            {BackofficeRefusal::required, RoleField::name},
                                                            {BackofficeRefusal::tooLong, RoleField::name},
                                                        });
}
