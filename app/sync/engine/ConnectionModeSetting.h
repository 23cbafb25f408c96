#pragma once

#include "core/enums/ConnectionMode.h"

class Preferences;

// The stored way this device reaches its main register ("connection.mode"): automatic when
// absent or when the text is no mode code.
[[nodiscard]] ConnectionMode loadConnectionMode(const Preferences& prefs);
