#!/usr/bin/env bash
# The full writer trials under Wine: while the real Compress & Repair compacts
# a DataFile of 100,000 Rules, another Windows program writes it (a script
# appending Rules every 2 ms, an editor saving in place, an editor moving a
# temporary file over it, a second copy's AppendRule). Every Rule whose write
# succeeded must be in the DataFile afterwards. Prints the figures of each
# writer: rounds, writes, writes inside the compaction's window, writes held
# off and retried, Rules lost, and the first losses if there are any.
# Usage: scripts/writer-trials.sh [APPENDING_ROUNDS [EDITOR_ROUNDS]]
# (defaults 200 for each appending writer and 50 for each editor).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
rounds="${1:-200}"
editor="${2:-50}"

"$ROOT/scripts/build.sh" win >/dev/null
source "$ROOT/scripts/wine-env.sh"
cd "$DEVORA_BUILD"
echo "writer trials: $rounds rounds per appending writer, $editor per editor, seed ${DEVORA_WRITER_SEED:-20240611}, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$ROOT" rev-parse --short HEAD)"
status=0
DEVORA_WRITER_ROUNDS="$rounds" DEVORA_EDITOR_ROUNDS="$editor" \
    "$DEVORA_WINE" win/tests/reliability/reliability_writer_trials.exe \
    >"$DEVORA_BUILD/writer-trials.log" 2>&1 || status=$?
grep -E '^(writer trials|  box |\[  (FAILED|PASSED) )|: (gaveup|failed) ' "$DEVORA_BUILD/writer-trials.log" || true
lost=$(grep -c ': lost ' "$DEVORA_BUILD/writer-trials.log" || true)
if [ "$lost" -gt 0 ]; then
    echo "$lost Rules lost; the first ones:"
    grep -E ': lost |paths lost' "$DEVORA_BUILD/writer-trials.log" | head -n 12
fi
echo "exit status $status (log: $DEVORA_BUILD/writer-trials.log)"
exit "$status"
