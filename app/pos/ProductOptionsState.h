#pragma once

// What the product options dialog collects before a line goes onto a ticket: a portion, the
// options of each linked modifier group, a whole quantity and a note. "CHOICE" groups hold
// exactly one option, "REMOVE" groups start with every ingredient kept and give the ones taken
// out, other groups take options up to their maximum. The dialog shows this state; a test
// drives it without a window.
#include "core/money/Quantity.h"
#include "data/tables/ModifierGroupsTable.h"
#include "data/tables/ModifiersTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "pos/TicketTransaction.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct ProductOptionsGroup
{
    ModifierGroup group;
    QList<Modifier> modifiers; // by sort order
};

struct ProductOptionsResult
{
    QList<ModifierChoice> modifiers; // by group, then by the group's order
    QString note;
    std::optional<ProductPortion> portion;
    Quantity quantity;
};

class ProductOptionsState
{
public:
    ProductOptionsState(QList<ProductPortion> portions, QList<ProductOptionsGroup> groups);

    [[nodiscard]] const QList<ProductPortion>& portions() const { return m_portions; }
    [[nodiscard]] const QList<ProductOptionsGroup>& groups() const { return m_groups; }

    [[nodiscard]] int selectedPortion() const { return m_portion; } // -1 without portions
    void selectPortion(int index);

    // For a "REMOVE" group: whether the ingredient is kept.
    [[nodiscard]] bool isSelected(int group, const QString& modifierId) const;
    // A tap on an option's chip; a tap beyond an "ADD" group's maximum changes nothing.
    void toggle(int group, const QString& modifierId);
    // The options a group gives the line (for "REMOVE" the ones taken out).
    [[nodiscard]] int chosenCount(int group) const;
    [[nodiscard]] bool isSatisfied(int group) const;

    [[nodiscard]] int quantity() const { return m_quantity; }
    void setQuantity(int units);
    [[nodiscard]] const QString& note() const { return m_note; }
    void setNote(const QString& note) { m_note = note; }

    // Set by the first refused submit; the dialog then shows the unmet groups.
    [[nodiscard]] bool showErrors() const { return m_showErrors; }

    // The choice, or none (showing the errors from then on) while a group is unsatisfied.
    [[nodiscard]] std::optional<ProductOptionsResult> submit();

private:
    QList<ProductPortion> m_portions;
    QList<ProductOptionsGroup> m_groups;
    QList<QSet<QString>> m_selection;
    int m_portion = -1;
    int m_quantity = 1;
    QString m_note;
    bool m_showErrors = false;
};
