#include "sync/ui/HubSection.h"

#include "shell/AppProviders.h"
#include "sync/ui/HubConnectionPanel.h"
#include "sync/ui/HubDevicesPanel.h"

QWidget* hubSectionFor(ProviderContainer& container, QWidget* parent)
{
    if (container.read(deviceSettingsProvider).deviceMode() == DeviceMode::hub)
        return new HubDevicesPanel(container, parent);
    return new HubConnectionPanel(container, parent);
}
