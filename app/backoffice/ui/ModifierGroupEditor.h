#pragma once

#include "backoffice/ModifierGroupEditorState.h"
#include "backoffice/ui/EditorForm.h"
#include "data/tables/ModifierGroupsTable.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class FormTextField;
class NamePriceLine;
class ProviderContainer;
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

    bool validate() override;

protected:
    bool showRefusalAtField(const UserError& error) override;

private:
    void showOptions();

    ModifierGroupEditorState& m_state;
    TranslatedNameField* m_name;
    QWidget* m_limits;
    FormTextField* m_minimum;
    FormTextField* m_maximum;
    QVBoxLayout* m_optionArea;
    QPointer<QWidget> m_options;
    QList<NamePriceLine*> m_optionLines;
};

// Opens the group editor over `context` for `group` (none: a new one) and completes when its
// panel has closed: true when it saved.
QCoro::Task<bool> editModifierGroup(QWidget* context,
                                    ProviderContainer& container,
                                    std::optional<ModifierGroup> group);
