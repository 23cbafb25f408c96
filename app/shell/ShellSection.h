#pragma once

#include "backoffice/PermissionSet.h"
#include "core/enums/DeviceMode.h"

#include <QList>
#include <QString>

#include <optional>

// The main sections of the signed-in shell, in the order they are offered.
enum class ShellSection
{
    tables,
    sales,
    online,
    customers,
    reports,
    finance,
    settings,
};

[[nodiscard]] const QList<ShellSection>& allShellSections();
// "/tables", "/sales", ...
[[nodiscard]] QString shellSectionPath(ShellSection section);
[[nodiscard]] QString shellSectionLabel(ShellSection section, bool turkish);
// "tables", "sales", ...: the tail of each entry's widget key ("nav-tables").
[[nodiscard]] QString shellSectionName(ShellSection section);

// The first section whose path equals the location's path or is followed in it by "/";
// tables when none matches.
[[nodiscard]] ShellSection sectionForLocation(const QString& location);

// Waiter devices offer tables and settings, the others all seven; customers needs customerView,
// reports and finance need reportView, settings any of the five admin permissions. Nobody
// signed in holds no permission.
[[nodiscard]] QList<ShellSection> visibleShellSections(DeviceMode mode,
                                                       const std::optional<PermissionSet>& signedIn);

// The entry to mark: the location's section when it is offered, else the first offered one.
[[nodiscard]] ShellSection selectedShellSection(const QString& location, const QList<ShellSection>& visible);
