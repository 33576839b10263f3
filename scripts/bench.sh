#!/usr/bin/env bash
# Runs every benchmark and prints one table of figures, each a ratio or count
# measured side by side in one run:
#   - enforcement and Compress & Repair against the literal algorithms
#     (native, growing sizes);
#   - a Refresh against the least work any refresh must do, with and without
#     the paths kept from earlier cycles, and Compress & Repair against the
#     least work it needs (under Wine, on real helper processes);
#   - the process list's requested column against the row-by-row fill;
#   - the real program hidden in a Wine desktop beside an empty tray program
#     with the same timer that only enumerates the processes each tick: CPU
#     time, wake-ups and working set, and how soon a program started
#     meanwhile gets its Rule.
# Usage: scripts/bench.sh [IDLE_SECONDS]   (default 600: ten minutes)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
idle_seconds="${1:-600}"

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" all >/dev/null
"$ROOT/scripts/build.sh" win bench_refresh bench_process_list empty_tray new_program_latency >/dev/null
"$ROOT/scripts/build.sh" native bench_rules >/dev/null
WIN="$DEVORA_BUILD/win"

echo "# Benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GiB, $(wine --version 2>/dev/null || echo wine)"
echo
echo "## Enforcement pass and Compress & Repair against the literal algorithms (native)"
"$DEVORA_BUILD/native/bench/bench_rules"
echo

(
    source "$ROOT/scripts/wine-env.sh"
    echo "## Refresh and Compress & Repair against the least work (Wine, 40 helper processes)"
    "$DEVORA_WINE" "$WIN/bench/bench_refresh.exe" 40
    echo
    echo "## Process list: requested column against the row-by-row fill (Wine)"
    "$DEVORA_WINE" "$WIN/bench/bench_process_list.exe"
    echo
)

"$ROOT/scripts/bench-idle.sh" "$idle_seconds"
