#pragma once

#include "backoffice/ui/CatalogServices.h"
#include "core/time/DelayTimer.h"
#include "data/tables/ModifierGroupsTable.h"
#include "data/tables/ModifiersTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ListPage;
template <typename T> class ListPageItems;

// The modifier groups, searchable by their name and their options' names, each with a mark of
// its type and its options in order; a row opens the group editor, its bin deletes the group
// with its options and product links. Follows groups and options live.
// Keys: "modifierGroupsScreen", rows "modifierGroup-<id>".
class ModifierGroupsScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit ModifierGroupsScreen(CatalogServices services,
                                  QWidget* parent = nullptr,
                                  DelayTimerFactory timers = eventLoopDelayTimers());
    ~ModifierGroupsScreen() override;

    [[nodiscard]] ListPage* listPage() const { return m_page; }

private:
    void showGroups();
    QWidget* buildRow(const ModifierGroup& group, QWidget* parent);

    CatalogServices m_services;
    ListPage* m_page;
    std::unique_ptr<ListPageItems<ModifierGroup>> m_items;
    std::optional<QList<ModifierGroup>> m_groups;
    QHash<QString, QList<Modifier>> m_options;
};
