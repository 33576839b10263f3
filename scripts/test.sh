#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: natively under
# AddressSanitizer and UBSan, and the Windows builds under Wine, x64 in a
# 64-bit prefix and x86 in a 32-bit one (and its WOW64 suite in the 64-bit
# prefix, beside 64-bit programs).
#
#   scripts/test.sh [win|win32|native|all]     (default all)
#
# With all, a Windows tree's suites run while the next tree compiles: under
# Wine they mostly wait (on windows, child processes, timers), so the two
# cores are the compiler's. Each tree has its own prefix and wineserver, and
# the suites of one prefix still run one at a time. A suite's output is shown
# when its tree is done.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
what="${1:-all}"
case "$what" in
win | win32 | native | all) ;;
*)
    echo "usage: scripts/test.sh [win|win32|native|all]" >&2
    exit 2
    ;;
esac

"$ROOT/scripts/install-deps.sh"

started=$(date +%s)
step() { echo "== test.sh [$(($(date +%s) - started)) s] $*"; }

build_and_test_native() {
    "$ROOT/scripts/build.sh" native
    ctest --test-dir "$DEVORA_BUILD/native" --output-on-failure -j "$(nproc)"
}

# The suites of one built Windows tree, in its own prefix (a subshell keeps
# the prefixes and wineservers apart).
test_windows_tree() { # win|win32
    (
        source "$ROOT/scripts/wine-env.sh" "$1"
        ctest --test-dir "$DEVORA_BUILD/$1" --output-on-failure --timeout 300 -LE wow64
    )
    if [ "$1" = win32 ]; then
        # The x86 build beside 64-bit programs, as on 64-bit Windows: its WOW64
        # suite runs in the 64-bit prefix, which wine-env.sh makes ready.
        (
            source "$ROOT/scripts/wine-env.sh" win
            ctest --test-dir "$DEVORA_BUILD/win32" --output-on-failure --timeout 300 -L wow64
        )
    fi
}

# Starts a tree's suites in the background, their output to a log.
background_pid=""
background_log=""
start_testing_in_background() { # win|win32
    background_log="$DEVORA_BUILD/test-$1.log"
    step "testing the $1 tree in the background (output: $background_log)"
    test_windows_tree "$1" >"$background_log" 2>&1 &
    background_pid=$!
}
# Waits for them, shows their output and fails as they did.
finish_background_testing() {
    local status=0
    wait "$background_pid" || status=$?
    cat "$background_log"
    step "background tests ended with status $status"
    return "$status"
}

if [ "$what" != native ]; then
    source "$ROOT/scripts/xvfb-env.sh" # the end-to-end tests need a display
    if [ -n "${DEVORA_XVFB_PID:-}" ]; then
        trap 'kill "$DEVORA_XVFB_PID" 2>/dev/null || true' EXIT
    fi
fi

case "$what" in
native) build_and_test_native ;;
win | win32)
    "$ROOT/scripts/build.sh" "$what"
    test_windows_tree "$what"
    ;;
all)
    step "building the x64 tree"
    "$ROOT/scripts/build.sh" win
    start_testing_in_background win
    step "building the x86 tree"
    failed=0
    "$ROOT/scripts/build.sh" win32 || failed=1
    finish_background_testing || failed=1
    [ "$failed" = 0 ] || exit 1
    start_testing_in_background win32
    step "building and testing the native tree"
    build_and_test_native || failed=1
    finish_background_testing || failed=1
    step "done"
    exit "$failed"
    ;;
esac
