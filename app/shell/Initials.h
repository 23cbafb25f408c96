#pragma once

#include <QString>

// A person's initials for an avatar: the first letter of the first word and, when there are two
// words or more, of the last one, in capitals ("ayşe  nur  kaya" gives "AK"); "?" for a blank
// name.
[[nodiscard]] QString initialsOf(const QString& name);
