/*
 * Keeps one set of selected modifier ids per group, at the same index as the group, and turns the
 * sets into the result on submit. The constructor builds the sets once and toggle edits them in
 * place, so m_selection and m_groups must keep the same length and order. chosenCount feeds
 * isSatisfied, which decides whether submit gives a result.
 */
#include "pos/ProductOptionsState.h"

#include "backoffice/ModifierGroupType.h"
#include "pos/ModifierSelection.h"
#include "pos/TicketLimits.h"

namespace {

bool isRemoveGroup(const ModifierGroup& group) { return group.type == modifierGroupType::remove; }

} // namespace

ProductOptionsState::ProductOptionsState(QList<ProductPortion> portions, QList<ProductOptionsGroup> groups)
    : m_portions(std::move(portions))
    , m_groups(std::move(groups))
{
    if (!m_portions.isEmpty())
        m_portion = 0;
    for (const ProductOptionsGroup& entry : m_groups) {
        QSet<QString> selection;
        if (isRemoveGroup(entry.group)) {
            for (const Modifier& modifier : entry.modifiers)
                selection.insert(modifier.id);
        }
        m_selection.append(selection);
    }
}

void ProductOptionsState::selectPortion(int index)
{
    if (index >= 0 && index < m_portions.size())
        m_portion = index;
}

bool ProductOptionsState::isSelected(int group, const QString& modifierId) const
{
    return m_selection.value(group).contains(modifierId);
}

void ProductOptionsState::toggle(int group, const QString& modifierId)
{
    if (group < 0 || group >= m_groups.size())
        return;
    const ModifierGroup& rules = m_groups[group].group;
    QSet<QString>& selection = m_selection[group];
    // A tap on the option already chosen leaves it chosen, so a choice group cannot be emptied
    // again once it has one.
    if (rules.type == modifierGroupType::choice) {
        selection = {modifierId};
        return;
    }
    if (selection.contains(modifierId)) {
        selection.remove(modifierId);
        return;
    }
    const std::optional<int> maximum = allowedMaximum(rules);
    // Selected options were already removed above, so with a maximum of 2 and two chosen, a tap on
    // either still frees a place. In a remove group an insert puts an ingredient back, so no
    // maximum applies there.
    if (!isRemoveGroup(rules) && maximum && selection.size() >= *maximum)
        return;
    selection.insert(modifierId);
}

int ProductOptionsState::chosenCount(int group) const
{
    const ProductOptionsGroup& entry = m_groups[group];
    if (!isRemoveGroup(entry.group))
        return static_cast<int>(m_selection[group].size());
    int removed = 0;
    for (const Modifier& modifier : entry.modifiers)
        removed += m_selection[group].contains(modifier.id) ? 0 : 1;
    return removed;
}

bool ProductOptionsState::isSatisfied(int group) const
{
    return chosenCount(group) >= requiredMinimum(m_groups[group].group);
}

void ProductOptionsState::setQuantity(int units)
{
    // Thousandths to whole units, rounded down. std::clamp needs an upper bound of at least 1, so
    // the limit must not fall below 1000 thousandths.
    const qint64 most = maxLineQuantity.milli() / 1000;
    m_quantity = static_cast<int>(std::clamp<qint64>(units, 1, most));
}

std::optional<ProductOptionsResult> ProductOptionsState::submit()
{
    for (int group = 0; group < m_groups.size(); ++group) {
        if (!isSatisfied(group)) {
            m_showErrors = true;
            return std::nullopt;
        }
    }
    ProductOptionsResult result;
    for (int group = 0; group < m_groups.size(); ++group) {
        const ProductOptionsGroup& entry = m_groups[group];
        const bool remove = isRemoveGroup(entry.group);
        for (const Modifier& modifier : entry.modifiers) {
            // Skips kept ingredients in a remove group and unselected options in the others.
            if (m_selection[group].contains(modifier.id) == remove)
                continue;
            result.modifiers.append(
                ModifierChoice{modifier.id, remove ? QStringLiteral("- ") + modifier.name : modifier.name,
                               modifier.priceDelta});
        }
    }
    result.note = m_note;
    if (m_portion >= 0)
        result.portion = m_portions[m_portion];
    result.quantity = Quantity::fromUnits(m_quantity);
    return result;
}
