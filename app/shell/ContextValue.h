#pragma once

#include <QVariant>

class QObject;

// The value a view sets for everything inside it (its language, its theme): the dynamic property
// `name` of `context` or of its nearest ancestor that has one, else of the application object;
// invalid when none has it. Only dynamic properties are looked at on the way up: a row deep in a
// page asks on every paint, and searching each ancestor's declared properties by name as well
// cost more than the painting.
[[nodiscard]] QVariant contextValue(const QObject* context, const char* name);
