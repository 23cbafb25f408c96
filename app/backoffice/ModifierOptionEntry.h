#pragma once

#include "core/money/Money.h"

#include <QString>

#include <optional>

// One option of a modifier group as the editor saves it: the id of the stored option it edits
// (none for a new one), its trimmed name and its price difference.
struct ModifierOptionEntry
{
    std::optional<QString> id;
    QString name;
    Money priceDelta;
};
