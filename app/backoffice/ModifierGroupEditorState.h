#pragma once

// What the modifier-group editor holds while it is open, without its widgets. The minimum and
// maximum texts survive a switch to "CHOICE" and back; a "CHOICE" group saves 1 and 1. There is
// always at least one option row.
#include "backoffice/EditableRows.h"
#include "backoffice/ModifierOptionEntry.h"
#include "backoffice/TranslatedNameController.h"
#include "core/errors/Result.h"
#include "core/money/Money.h"
#include "data/tables/ModifierGroupsTable.h"
#include "data/tables/ModifiersTable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct ModifierOptionRow
{
    int key = 0;
    std::optional<QString> id;
    QString name;
    Money priceDelta;
};

// What the modifier-group editor's checks refuse: the name at its language, the limits as typed
// (only while they are shown) and overlong option names (by the option's key).
struct ModifierGroupChecks
{
    std::optional<NameRefusal> name;
    std::optional<UserError> minimum;
    std::optional<UserError> maximum;
    QHash<int, UserError> optionNames;

    [[nodiscard]] bool passed() const { return !name && !minimum && !maximum && optionNames.isEmpty(); }
};

// The fields a refusal of the save can belong to.
enum class ModifierGroupField
{
    minimum,
};

class ModifierGroupEditorState
{
public:
    ModifierGroupEditorState(std::optional<ModifierGroup> group,
                             NameTranslations translations = {},
                             const QList<Modifier>& options = {});

    [[nodiscard]] const std::optional<ModifierGroup>& group() const { return m_group; }
    [[nodiscard]] TranslatedNameController& names() { return m_names; }
    [[nodiscard]] const TranslatedNameController& names() const { return m_names; }

    [[nodiscard]] const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    // The two limits are shown (and checked) only for types other than "CHOICE".
    [[nodiscard]] bool showsLimits() const;
    [[nodiscard]] const QString& minimumText() const { return m_minimumText; }
    void setMinimumText(const QString& text) { m_minimumText = text; }
    [[nodiscard]] const QString& maximumText() const { return m_maximumText; }
    void setMaximumText(const QString& text) { m_maximumText = text; }

    [[nodiscard]] const QList<ModifierOptionRow>& options() const { return m_options.rows(); }
    int addOption();
    // Refused (false) for the only row left.
    bool removeOption(int key);
    [[nodiscard]] bool canRemoveOption() const { return m_options.size() > 1; }
    void setOptionName(int key, const QString& name);
    void setOptionPriceDelta(int key, Money priceDelta);

    [[nodiscard]] ModifierGroupChecks checks() const;
    // The field that shows a refusal of the save; none: the form's message line.
    [[nodiscard]] static std::optional<ModifierGroupField> fieldOf(const UserError& error);
    [[nodiscard]] ModifierGroupsCompanion changes() const;
    // The rows in order, names trimmed, rows with a blank name dropped.
    [[nodiscard]] QList<ModifierOptionEntry> optionEntries() const;

private:
    std::optional<ModifierGroup> m_group;
    TranslatedNameController m_names;
    QString m_type;
    QString m_minimumText;
    QString m_maximumText;
    EditableRows<ModifierOptionRow> m_options;
};

// A selection limit as typed: none when it reads as a whole number (an optional sign and
// decimal digits that fit), else "This field is required".
[[nodiscard]] std::optional<UserError> selectionCountError(const QString& text);
// What a group is found by: its name and its options' names, joined by blanks.
[[nodiscard]] QString modifierGroupSearchText(const ModifierGroup& group, const QList<Modifier>& options);
