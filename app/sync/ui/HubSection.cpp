/*
 * Picks the page from the device mode at the moment of the call, so a widget already built does
 * not follow a later change.
 */
#include "sync/ui/HubSection.h"

#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/ShellProviders.h"
#include "sync/ui/HubConnectionPanel.h"
#include "sync/ui/HubDevicesPanel.h"

QWidget* hubSectionFor(ProviderContainer& container, QWidget* parent)
{
    if (container.read(deviceSettingsProvider).deviceMode() == DeviceMode::hub)
        return new HubDevicesPanel(HubDevicesServices::from(container), parent);
    return new HubConnectionPanel(HubConnectionServices::from(container), parent);
}
