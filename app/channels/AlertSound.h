#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// Events that need the attention of the staff, each announced with its own sound. The name is
// part of the event's three preference keys ("sound.onlineOrder.melody", ...).
enum class AlertEvent
{
    onlineOrder,
    incomingCall,
    warning,
};

template <> struct EnumInfo<AlertEvent>
{
    static constexpr const char* typeName = "AlertEvent";
    static constexpr std::array<EnumEntry<AlertEvent>, 3> entries{{
        {AlertEvent::onlineOrder, "onlineOrder", "onlineOrder"},
        {AlertEvent::incomingCall, "incomingCall", "incomingCall"},
        {AlertEvent::warning, "warning", "warning"},
    }};
};

// Stored by name. The first six name a sound file; `system` is the platform's alert sound.
enum class AlertMelody
{
    marimba,
    chime,
    tripleBeep,
    alert,
    soft,
    ring,
    system,
    off,
};

template <> struct EnumInfo<AlertMelody>
{
    static constexpr const char* typeName = "AlertMelody";
    static constexpr std::array<EnumEntry<AlertMelody>, 8> entries{{
        {AlertMelody::marimba, "marimba", "marimba"},
        {AlertMelody::chime, "chime", "chime"},
        {AlertMelody::tripleBeep, "tripleBeep", "tripleBeep"},
        {AlertMelody::alert, "alert", "alert"},
        {AlertMelody::soft, "soft", "soft"},
        {AlertMelody::ring, "ring", "ring"},
        {AlertMelody::system, "system", "system"},
        {AlertMelody::off, "off", "off"},
    }};
};

// Which sound, how loud (0 to 1) and how many times (1 to 3).
struct AlertSoundSetting
{
    AlertMelody melody = AlertMelody::alert;
    double volume = 0.7;
    int repeat = 1;

    friend bool operator==(const AlertSoundSetting&, const AlertSoundSetting&) = default;
};
