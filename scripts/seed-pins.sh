#!/usr/bin/env bash
# The installation step for the seed PINs: on the first run only, writes the owner-only file
# "seed-pins.json" with four random, distinct 4-digit PINs (manager, cashier, two waiters) and
# prints them once. The program holds no PIN of its own; it reads this file when it seeds a new
# database. An existing file is never touched or shown again.
#   scripts/seed-pins.sh [folder]   (default: the application-support folder)
set -euo pipefail
umask 077

folder=${1:-${XDG_DATA_HOME:-$HOME/.local/share}/Brevano/Brevano}
file=$folder/seed-pins.json

if [ -e "$file" ]; then
  exit 0
fi

# A uniform 4-digit PIN: two random bytes, rejecting values that would bias the remainder.
random_pin() {
  local n
  while :; do
    n=$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')
    if [ "$n" -lt 60000 ]; then
      printf '%04d' $((n % 10000))
      return
    fi
  done
}

pins=()
while [ ${#pins[@]} -lt 4 ]; do
  pin=$(random_pin)
  for taken in "${pins[@]}"; do
    [ "$taken" = "$pin" ] && continue 2
  done
  pins+=("$pin")
done

mkdir -p "$folder"
tmp=$(mktemp "$folder/.seed-pins.XXXXXX")
trap 'rm -f "$tmp"' EXIT
printf '{"manager": "%s", "cashier": "%s", "firstWaiter": "%s", "secondWaiter": "%s"}\n' \
  "${pins[0]}" "${pins[1]}" "${pins[2]}" "${pins[3]}" >"$tmp"
chmod 600 "$tmp"
# A second installer running at the same moment must not replace the first one's PINs.
if ! ln "$tmp" "$file" 2>/dev/null; then
  exit 0
fi

cat <<MSG
Brevano: the staff PINs of the new installation. They are shown only this once; note them now.
  Manager         ${pins[0]}
  Cashier         ${pins[1]}
  First waiter    ${pins[2]}
  Second waiter   ${pins[3]}
(Stored for the first start in $file, readable only by you.)
MSG
