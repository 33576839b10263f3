#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs every test: natively
# under AddressSanitizer and UBSan, and the Windows build under Wine.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" all

ctest --test-dir "$DEVORA_BUILD/native" --output-on-failure -j "$(nproc)"

source "$ROOT/scripts/wine-env.sh"
source "$ROOT/scripts/xvfb-env.sh"  # the end-to-end tests need a display
if [ -n "${DEVORA_XVFB_PID:-}" ]; then
    trap 'kill "$DEVORA_XVFB_PID" 2>/dev/null || true' EXIT
fi
ctest --test-dir "$DEVORA_BUILD/win" --output-on-failure --timeout 300
