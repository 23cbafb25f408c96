#pragma once

#include "shell/NetworkServices.h"

class ProviderContainer;

// What the network services are made of in this scope, on the wall clock and the event loop's
// timers (a test puts its own clock in their place).
[[nodiscard]] NetworkServices::Parts networkServicesParts(ProviderContainer& container);
