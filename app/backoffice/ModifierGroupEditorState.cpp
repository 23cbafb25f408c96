/*
 * Holds the editor's fields as the user typed them and converts them only when asked. The
 * constructor fills them from a stored group or with the defaults of a new one, the setters change
 * them, and checks() reports what cannot be saved. changes() and optionEntries() then build the
 * values to write, and are meant to run after checks() has passed. readCount serves both sides, so
 * a limit is judged and converted by the same rule.
 */
#include "backoffice/ModifierGroupEditorState.h"

#include "backoffice/BackofficeRefusal.h"
#include "backoffice/FieldRules.h"
#include "backoffice/ModifierGroupType.h"

#include <QRegularExpression>

#include <utility>

namespace {

std::optional<qint64> readCount(const QString& text)
{
    // The pattern refuses empty text, inner blanks and forms such as "1.5" before any conversion.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Text can match the pattern and still not fit 64 bits: twenty nines set ok to false and give
    // none. "-2" reads as -2 and passes here.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// m_group is declared first and so initialised first; the other initialisers read it, so it must
// stay ahead of them. A new group starts as "ADD" with both limits at 0.
ModifierGroupEditorState::ModifierGroupEditorState(std::optional<ModifierGroup> group,
                                                   NameTranslations translations,
                                                   const QList<Modifier>& options)
    : m_group(std::move(group))
    , m_names(m_group ? m_group->name : QString(), std::move(translations))
    , m_type(m_group ? m_group->type : QString(modifierGroupType::add))
    , m_minimumText(QString::number(m_group ? m_group->minSelect : 0))
    , m_maximumText(QString::number(m_group ? m_group->maxSelect : 0))
{
    for (const Modifier& option : options)
        m_options.append(ModifierOptionRow{0, option.id, option.name, Money(option.priceDelta)});
    // Gives a group without options one blank row to type in. optionEntries() drops it again if it
    // stays blank.
    if (m_options.isEmpty())
        addOption();
}

bool ModifierGroupEditorState::showsLimits() const { return m_type != modifierGroupType::choice; }

int ModifierGroupEditorState::addOption()
{
    return m_options.append(ModifierOptionRow{0, std::nullopt, QString(), Money::zero});
}

bool ModifierGroupEditorState::removeOption(int key)
{
    if (!canRemoveOption())
        return false;
    return m_options.remove(key);
}

void ModifierGroupEditorState::setOptionName(int key, const QString& name)
{
    // A key that find() does not know changes nothing.
    if (ModifierOptionRow* option = m_options.find(key))
        option->name = name;
}

void ModifierGroupEditorState::setOptionPriceDelta(int key, Money priceDelta)
{
    if (ModifierOptionRow* option = m_options.find(key))
        option->priceDelta = priceDelta;
}

ModifierGroupChecks ModifierGroupEditorState::checks() const
{
    ModifierGroupChecks checks;
    checks.name = m_names.check();
    // Limits hidden by "CHOICE" are skipped, so unreadable text left in them cannot block the
    // save.
    if (showsLimits()) {
        checks.minimum = selectionCountError(m_minimumText);
        checks.maximum = selectionCountError(m_maximumText);
    }
    for (const ModifierOptionRow& option : m_options.rows()) {
        // A blank option name is no error, because optionEntries() leaves that row out.
        if (std::optional<UserError> error = checkOptionalName(option.name))
            checks.optionNames.insert(option.key, std::move(*error));
    }
    return checks;
}

std::optional<ModifierGroupField> ModifierGroupEditorState::fieldOf(const UserError& error)
{
    // checks() does not compare the two limits or refuse a negative one; such refusals come back
    // from the save, and both codes are shown at the minimum field.
    return fieldOfRefusal<BackofficeRefusal, ModifierGroupField>(
        error, {
                   {BackofficeRefusal::selectionNegative, ModifierGroupField::minimum},
                   {BackofficeRefusal::selectionRange, ModifierGroupField::minimum},
               });
}

ModifierGroupsCompanion ModifierGroupEditorState::changes() const
{
    ModifierGroupsCompanion changes;
    changes.name = m_names.defaultText().trimmed();
    changes.type = m_type;
    const bool choice = !showsLimits();
    // Only the saved values become 1 and 1; the typed texts stay as they are. The fallback 0
    // applies to text that checks() would have refused.
    changes.minSelect = choice ? 1 : readCount(m_minimumText).value_or(0);
    changes.maxSelect = choice ? 1 : readCount(m_maximumText).value_or(0);
    return changes;
}

QList<ModifierOptionEntry> ModifierGroupEditorState::optionEntries() const
{
    QList<ModifierOptionEntry> entries;
    for (const ModifierOptionRow& option : m_options.rows()) {
        const QString name = option.name.trimmed();
        // A stored option whose name was blanked is left out too, together with its id.
        if (!name.isEmpty())
            entries.append(ModifierOptionEntry{option.id, name, option.priceDelta});
    }
    return entries;
}

std::optional<UserError> selectionCountError(const QString& text)
{
    if (readCount(text))
        return std::nullopt;
    return requiredFieldError();
}

QString modifierGroupSearchText(const ModifierGroup& group, const QList<Modifier>& options)
{
    // A group "Sauces" with options "Ketchup" and "Mayo" gives "Sauces Ketchup Mayo".
    QStringList parts{group.name};
    for (const Modifier& option : options)
        parts.append(option.name);
    return parts.join(QLatin1Char(' '));
}
