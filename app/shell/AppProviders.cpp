#include "shell/AppProviders.h"

void startNetworkServicesWhenSetUp(ProviderContainer& container)
{
    if (loadDeviceSettings(container.read(sharedPreferencesProvider)).setupCompleted)
        container.read(networkServicesProvider).start();
}
