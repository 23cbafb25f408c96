#pragma once

#include "backoffice/Permission.h"
#include "backoffice/PermissionGroup.h"

#include <QString>

// Labels in the UI language: Turkish when the language code is Turkish ("tr", "tr-TR",
// "tr_TR"), English for every other code.
[[nodiscard]] QString permissionLabel(Permission permission, const QString& languageCode);
[[nodiscard]] QString permissionGroupLabel(PermissionGroup group, const QString& languageCode);
