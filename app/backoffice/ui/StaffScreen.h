#pragma once

#include "backoffice/ui/StaffServices.h"
#include "core/time/DelayTimer.h"
#include "data/tables/RolesTable.h"
#include "data/tables/UsersTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ListPage;
template <typename T> class ListPageItems;

// The branch's staff, active and inactive, searchable by name and role: each row with the
// member's avatar, role and own language, the active badge and the delete button; a row opens the
// staff editor. Follows the staff and the roles live.
// Keys: "staffScreen", rows "user-<id>".
class StaffScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit StaffScreen(StaffServices services,
                         QWidget* parent = nullptr,
                         DelayTimerFactory timers = eventLoopDelayTimers());
    ~StaffScreen() override;

    [[nodiscard]] ListPage* listPage() const { return m_page; }

private:
    void showStaff();
    QWidget* buildRow(const User& user, QWidget* parent);

    StaffServices m_services;
    ListPage* m_page;
    std::unique_ptr<ListPageItems<User>> m_items;
    std::optional<QList<User>> m_staff;
    QHash<QString, QString> m_roleNames;
};
