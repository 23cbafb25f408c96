#pragma once

#include "core/money/Money.h"

#include <QString>

#include <optional>

// One sellable size of a product as an editor saves it: the id of the stored portion it edits
// (none for a new one), its trimmed name and its price.
struct PortionEntry
{
    std::optional<QString> id;
    QString name;
    Money price;
};
