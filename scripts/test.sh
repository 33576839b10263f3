#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: natively under
# AddressSanitizer and UBSan, and the Windows builds under Wine, x64 in a
# 64-bit prefix and x86 in a 32-bit one (and its WOW64 suite in the 64-bit
# prefix, beside 64-bit programs).
#
#   scripts/test.sh [win|win32|native|all]     (default all)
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

if [ "$what" = native ] || [ "$what" = all ]; then
    "$ROOT/scripts/build.sh" native
    ctest --test-dir "$DEVORA_BUILD/native" --output-on-failure -j "$(nproc)"
fi

if [ "$what" != native ]; then
    source "$ROOT/scripts/xvfb-env.sh" # the end-to-end tests need a display
    if [ -n "${DEVORA_XVFB_PID:-}" ]; then
        trap 'kill "$DEVORA_XVFB_PID" 2>/dev/null || true' EXIT
    fi
fi
for tree in win win32; do
    [ "$what" = "$tree" ] || [ "$what" = all ] || continue
    "$ROOT/scripts/build.sh" "$tree"
    # Each tree its own prefix and wineserver: a subshell keeps them apart.
    (
        source "$ROOT/scripts/wine-env.sh" "$tree"
        ctest --test-dir "$DEVORA_BUILD/$tree" --output-on-failure --timeout 300 -LE wow64
    )
    if [ "$tree" = win32 ]; then
        # The x86 build beside 64-bit programs, as on 64-bit Windows: its WOW64
        # suite runs in the 64-bit prefix, which wine-env.sh makes ready.
        (
            source "$ROOT/scripts/wine-env.sh" win
            ctest --test-dir "$DEVORA_BUILD/win32" --output-on-failure --timeout 300 -L wow64
        )
    fi
done
