#pragma once

#include "backoffice/ui/StaffServices.h"
#include "core/time/DelayTimer.h"
#include "data/tables/RolesTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ListPage;
template <typename T> class ListPageItems;

// The branch's roles by name, searchable by name: each row with its permission count and, for
// the seeded roles, "System role"; roles of our own have a delete button, refused while staff
// still hold the role. A row opens the role editor. Follows the roles and their grants live.
// Keys: "rolesScreen", rows "role-<id>".
class RolesScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit RolesScreen(StaffServices services,
                         QWidget* parent = nullptr,
                         DelayTimerFactory timers = eventLoopDelayTimers());
    ~RolesScreen() override;

    [[nodiscard]] ListPage* listPage() const { return m_page; }

private:
    void showRoles();
    QWidget* buildRow(const Role& role, QWidget* parent);

    StaffServices m_services;
    ListPage* m_page;
    std::unique_ptr<ListPageItems<Role>> m_items;
    std::optional<QList<Role>> m_roles;
    std::optional<QHash<QString, int>> m_counts;
};

// "No permissions", "1 permission", "<n> permissions" in the UI language.
[[nodiscard]] QString permissionCountText(int count, bool turkish);
