#pragma once

#include "backoffice/ModifierGroupEditorState.h"
#include "backoffice/ui/CatalogServices.h"
#include "data/tables/ModifierGroupsTable.h"
#include "shell/ui/EditorForm.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class FormTextField;
class NamePriceLine;
class QVBoxLayout;
class TranslatedNameField;
class TranslationRepository;

// The modifier-group editor's form: name with translations, the type, the selection limits
// (not for a single choice) and the options with their price differences, bound to the
// editor's state. The only option line left cannot be deleted.
// Keys: the name field's, "group-type" (segments "group-type-CHOICE", ...), "group-min",
// "group-max", "option-add", the option lines' ("option-...").
class ModifierGroupForm final : public EditorForm
{
    Q_OBJECT

public:
    ModifierGroupForm(ModifierGroupEditorState& state,
                      TranslationRepository& translations,
                      QWidget* parent = nullptr);

protected:
    bool showChecks() override;
    [[nodiscard]] FormField* fieldFor(const UserError& error) override;

private:
    void showOptions();

    ModifierGroupEditorState& m_state;
    TranslatedNameField* m_name;
    QWidget* m_limits;
    FormTextField* m_minimum;
    FormTextField* m_maximum;
    QVBoxLayout* m_optionArea;
    QPointer<QWidget> m_options;
    QHash<int, NamePriceLine*> m_optionLines;
};

// Opens the group editor over `context` for `group` (none: a new one) and completes when its
// panel has closed: true when it saved.
QCoro::Task<bool> editModifierGroup(QWidget* context,
                                    CatalogServices services,
                                    std::optional<ModifierGroup> group);
