#pragma once

// What the staff editor holds while it is open, without its widgets: name, role, PIN, language,
// colour and active flag, and how they turn into a save. The PIN starts empty also when
// editing: empty keeps the stored PIN.
#include "core/errors/Result.h"
#include "data/tables/RolesTable.h"
#include "data/tables/UsersTable.h"

#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>

inline constexpr QLatin1String defaultAvatarColor("#197FE6");

// The fields a refusal of the save can belong to.
enum class StaffField
{
    name,
    pin,
    role,
};

class StaffEditorState
{
public:
    // `roles` by name, not empty: a new member starts on the first.
    StaffEditorState(std::optional<User> user, QList<Role> roles);

    [[nodiscard]] const std::optional<User>& user() const { return m_user; }
    [[nodiscard]] bool isNew() const { return !m_user.has_value(); }
    [[nodiscard]] const QList<Role>& roles() const { return m_roles; }

    QString name;
    QString pin;
    QString roleId;
    // "tr", "en", or none for the device language.
    std::optional<QString> locale;
    QString avatarColor;
    bool active = true;

    // The editor's checks: a required name, and a PIN of 4 to 6 digits (required for a new
    // member).
    [[nodiscard]] std::optional<UserError> nameError() const;
    [[nodiscard]] std::optional<UserError> pinError() const;
    // The field that shows a refusal of the save; none: the form's message line.
    [[nodiscard]] static std::optional<StaffField> fieldOf(const UserError& error);
    [[nodiscard]] UsersCompanion changes() const;
    // The trimmed PIN, none when empty.
    [[nodiscard]] std::optional<QString> pinToSave() const;

private:
    std::optional<User> m_user;
    QList<Role> m_roles;
};

// "You are not allowed to do this": nobody deletes their own row.
[[nodiscard]] UserError selfDeletionError();
