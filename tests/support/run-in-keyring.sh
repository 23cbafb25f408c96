#!/bin/sh
# Runs a test command under a private session bus with an unlocked keyring daemon, in a private
# home that is removed afterwards; the bus and the daemon end with the command.
#   run-in-keyring.sh <test executable> [arguments]
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home" BREVANO_KEYRING_SESSION=1
unset DBUS_SESSION_BUS_ADDRESS
# A non-empty password: an empty one makes the daemon ask for one.
dbus-run-session -- sh -c 'printf %s keyring-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"' sh "$@"
