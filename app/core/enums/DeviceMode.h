#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// How this device takes part in its branch; stored in the preference "device.mode", in `devices.mode` and in
// pairing requests.
enum class DeviceMode
{
    hub,
    terminal,
    waiter
};

template <> struct EnumInfo<DeviceMode>
{
    static constexpr const char* typeName = "DeviceMode";
    static constexpr std::array<EnumEntry<DeviceMode>, 3> entries{{
        {DeviceMode::hub, "hub", "HUB"},
        {DeviceMode::terminal, "terminal", "TERMINAL"},
        {DeviceMode::waiter, "waiter", "WAITER"},
    }};
};
