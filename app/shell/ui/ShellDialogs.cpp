/*
 * Defines the provider, whose factory makes a `ShellDialogs` with no actions set.
 */
#include "shell/ui/ShellDialogs.h"

const Provider<ShellDialogs> shellDialogsProvider{
    "shellDialogsProvider", [](ProviderContainer&) { return std::make_shared<ShellDialogs>(); }};
