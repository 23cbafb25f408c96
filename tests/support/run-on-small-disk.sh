#!/bin/sh
# Runs a test command with BREVANO_SMALL_DISK naming the root of a small file system of its own
# (a tmpfs of the given size, mounted in a private user and mount namespace), so a test can fill
# a real disk. The mount ends with the command, and its folder is removed.
#   run-on-small-disk.sh <size, e.g. 512k> <test executable> [arguments]
set -eu
size=$1
shift
mountpoint=$(mktemp -d)
trap 'rmdir "$mountpoint"' EXIT
unshare --user --map-root-user --mount sh -c \
  'mount -t tmpfs -o size="$1" tmpfs "$2" && shift 2 && exec "$@"' sh "$size" "$mountpoint" \
  env BREVANO_SMALL_DISK="$mountpoint" "$@"
