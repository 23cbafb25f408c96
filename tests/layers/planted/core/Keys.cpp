// Planted: core reaching for the entry's start arguments, which only the entry may see.
#include "plugins/api/HostPlugins.h"
#include "plugins/api/SecureCredentialStore.h"
