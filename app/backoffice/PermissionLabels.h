#pragma once

#include "backoffice/Permission.h"
#include "backoffice/PermissionGroup.h"
#include "core/enums/AppLanguage.h"

#include <QString>

// Labels in the UI language: Turkish for Turkish, English for every other language.
[[nodiscard]] QString permissionLabel(Permission permission, AppLanguage language);
[[nodiscard]] QString permissionGroupLabel(PermissionGroup group, AppLanguage language);
