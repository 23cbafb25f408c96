#pragma once

#include <QString>

#include <optional>

// Why no desktop session bus can be reached without starting one, or none when one is there.
// Without a bus address, libdbus and GLib "autolaunch" a bus of their own (and through it a
// keyring daemon) that outlives the program; the keyring plug-in asks here first and then starts
// nothing. A bus counts as there when its address is set (and, for a socket path, the socket
// exists) or when the user's bus socket "$XDG_RUNTIME_DIR/bus" exists.
[[nodiscard]] std::optional<QString> missingSessionBus();
