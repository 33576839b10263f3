#!/usr/bin/env bash
# Configures and builds both trees: the Windows program and its tests
# (mingw-w64), and the native tree of the Win32-free code (clang, sanitizers,
# fuzzers). Usage: scripts/build.sh [win|native|all]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
what="${1:-all}"
jobs=$(nproc)

if [ "$what" = win ] || [ "$what" = all ]; then
    cmake -S "$ROOT" -B "$DEVORA_BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DDEVORA_WINEPREFIX="$DEVORA_BUILD/wineprefix" >/dev/null
    cmake --build "$DEVORA_BUILD/win" -j "$jobs"
fi
if [ "$what" = native ] || [ "$what" = all ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$DEVORA_BUILD/native" >/dev/null
    cmake --build "$DEVORA_BUILD/native" -j "$jobs"
fi
