/*
 * Gives each way of reaching a printer the code that enumCode() writes and enumByCode() turns back
 * into a value.
 */
#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// How a printer is reached; stored in `printers.connection`.
enum class PrinterConnection
{
    tcp,
    usb,
    bluetooth,
    sunmi,
    preview
};

template <> struct EnumInfo<PrinterConnection>
{
    static constexpr const char* typeName = "PrinterConnection";
    // A value added to the enum needs an entry here, or enumEntry() trips its assert.
    static constexpr std::array<EnumEntry<PrinterConnection>, 5> entries{{
        {PrinterConnection::tcp, "tcp", "TCP"},
        {PrinterConnection::usb, "usb", "USB"},
        {PrinterConnection::bluetooth, "bluetooth", "BLUETOOTH"},
        {PrinterConnection::sunmi, "sunmi", "SUNMI"},
        {PrinterConnection::preview, "preview", "PREVIEW"},
    }};
};
