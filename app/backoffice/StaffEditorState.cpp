/*
 * Copies a stored member, or the defaults for a new one, into editable fields and converts them
 * back into the columns and the PIN of a save. The PIN travels apart from the other columns
 * because only its hash is stored, and the repository derives that.
 */
#include "backoffice/StaffEditorState.h"

#include "backoffice/BackofficeRefusal.h"
#include "backoffice/FieldRules.h"

#include <utility>

StaffEditorState::StaffEditorState(std::optional<User> user, QList<Role> roles)
    : m_user(std::move(user))
    , m_roles(std::move(roles))
{
    Q_ASSERT(!m_roles.isEmpty());
    if (m_user) {
        name = m_user->name;
        roleId = m_user->roleId;
        locale = m_user->locale;
        // A missing colour is held as an empty string while editing; changes() turns it back into
        // none.
        avatarColor = m_user->avatarColor.value_or(QString());
        active = m_user->isActive;
    } else {
        roleId = m_roles.isEmpty() ? QString() : m_roles.first().id;
        avatarColor = defaultAvatarColor;
    }
}

std::optional<UserError> StaffEditorState::nameError() const { return checkRequiredName(name); }

std::optional<UserError> StaffEditorState::pinError() const { return checkPinFormat(pin, isNew()); }

std::optional<StaffField> StaffEditorState::fieldOf(const UserError& error)
{
    // Refusals not listed here, such as lastAdmin or rowDeleted, concern the whole save rather
    // than one input, so they have no field.
    return fieldOfRefusal<BackofficeRefusal, StaffField>(
        error, {
                   {BackofficeRefusal::required, StaffField::name},
                   {BackofficeRefusal::tooLong, StaffField::name},
                   {BackofficeRefusal::pinFormat, StaffField::pin},
                   {BackofficeRefusal::duplicatePin, StaffField::pin},
                   {BackofficeRefusal::roleDeleted, StaffField::role},
               });
}

UsersCompanion StaffEditorState::changes() const
{
    UsersCompanion changes;
    changes.name = name.trimmed();
    changes.roleId = roleId;
    changes.locale = locale;
    changes.avatarColor = avatarColor.isEmpty() ? std::nullopt : std::optional<QString>(avatarColor);
    changes.isActive = active;
    return changes;
}

std::optional<QString> StaffEditorState::pinToSave() const
{
    // Spaces alone count as no PIN, and " 1234 " is saved as "1234".
    const QString trimmed = pin.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

UserError selfDeletionError()
{
    return refusal(BackofficeRefusal::notAllowed, QStringLiteral("Bu işlem için yetkiniz yok"),
                   QStringLiteral("You are not allowed to do this"));
}
