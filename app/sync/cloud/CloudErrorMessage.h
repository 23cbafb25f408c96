#pragma once

#include "core/enums/AppLanguage.h"

#include <QString>

class CloudException;

// The text a screen shows for a failed cloud call: a fixed sentence for a server that did not
// answer or an address that is not one, else the server's message, else the code.
[[nodiscard]] QString cloudErrorMessage(AppLanguage language, const CloudException& error);
