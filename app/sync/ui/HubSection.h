#pragma once

class ProviderContainer;
class QWidget;

// The "Hub & Devices" page: the hub devices panel on the main register, the hub connection panel
// on every other device.
[[nodiscard]] QWidget* hubSectionFor(ProviderContainer& container, QWidget* parent);
