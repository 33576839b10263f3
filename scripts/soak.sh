#!/usr/bin/env bash
# The soak: the real program hidden under Wine for MINUTES (default 30), with
# a DataFile of 200 Rules and helper processes starting and ending every
# second at the Rules' paths. Prints, each minute, the program's handle count,
# working set, committed memory and CPU time, the helpers checked and those
# without their class, and the message boxes seen. With "idle" no helper runs:
# the same figures for the program at rest, to compare. CI does not run it.
# Usage: scripts/soak.sh [MINUTES [idle]]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
minutes="${1:-30}"
idle="${2:-}"

"$ROOT/scripts/build.sh" win >/dev/null
source "$ROOT/scripts/wine-env.sh"
folder="$DEVORA_BUILD/soak"
rm -rf "$folder"
mkdir -p "$folder"
win() { "$DEVORA_WINE" winepath -w "$1" 2>/dev/null; }
program=$(win "$DEVORA_BUILD/win/Velloran_DEVORA.exe")
sleeper=$(win "$DEVORA_BUILD/win/tests/support/devora_sleeper.exe")
echo "soak started $(date -u '+%Y-%m-%d %H:%M UTC') in $folder"
status=0
"$DEVORA_WINE" "$DEVORA_BUILD/win/tests/reliability/devora_soak_driver.exe" \
    "$program" "$sleeper" "$(win "$folder")" "$minutes" $idle </dev/null | tee "$DEVORA_BUILD/soak.log" ||
    status=$?
echo "soak ended $(date -u '+%Y-%m-%d %H:%M UTC'), exit status $status (log: $DEVORA_BUILD/soak.log)"
exit "$status"
