#!/usr/bin/env bash
# The full kill trials under Wine: a child runs the real code (Compress &
# Repair of 100,000 Rules, AppendRule in a loop, the backup rotation of Exit)
# and is ended with TerminateProcess at random moments, fixed seed. Prints the
# figures of each kind: trials, kills inside the window, the state each left.
# Usage: scripts/kill-trials.sh [TRIALS_PER_KIND [CONTROL_TRIALS]]
# (defaults 100 and 40; the control runs the CopyFileA of old, which must tear).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
trials="${1:-100}"
control="${2:-40}"

"$ROOT/scripts/build.sh" win >/dev/null
source "$ROOT/scripts/wine-env.sh"
cd "$DEVORA_BUILD"
echo "kill trials: $trials per kind, $control in the control, seed ${DEVORA_KILL_SEED:-20240611}, $(date -u '+%Y-%m-%d %H:%M UTC')"
status=0
DEVORA_KILL_TRIALS="$trials" DEVORA_KILL_CONTROL_TRIALS="$control" \
    "$DEVORA_WINE" win/tests/reliability/reliability_kill_trials.exe --gtest_filter='KillTrials.*' \
    >"$DEVORA_BUILD/kill-trials.log" 2>&1 || status=$?
grep -E '^(kill trials|trial [0-9]+:|\[  (FAILED|PASSED) )' "$DEVORA_BUILD/kill-trials.log" || true
echo "exit status $status (log: $DEVORA_BUILD/kill-trials.log)"
exit "$status"
