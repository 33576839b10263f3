#!/usr/bin/env bash
# Configures and builds the trees: the Windows program and its tests for x64
# (build/win) and for x86 (build/win32), both with mingw-w64, and the native
# tree of the Win32-free code (clang, sanitizers, fuzzers).
#
#   scripts/build.sh [win|win32|native|all] [TARGET...]
#
# With targets, only those are built in that tree (scripts/run.sh builds the
# program alone, without the test executables). Both Windows trees are
# optimised alike; build/win has debug information unless DEVORA_NO_DEBUG_INFO
# is 1 (CI debugs nothing), build/win32 never has it: without it a tree
# compiles in a quarter less time, and one debuggable tree is enough. The
# program's code is the same either way.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
what="${1:-all}"
[ $# -gt 0 ] && shift
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
jobs=$(nproc)

build_windows() { # folder toolchain prefix [cmake options...]
    cmake -S "$ROOT" -B "$DEVORA_BUILD/$1" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$2" \
        -DDEVORA_WINEPREFIX="$DEVORA_BUILD/$3" "${@:4}" >/dev/null
    cmake --build "$DEVORA_BUILD/$1" -j "$jobs" "${targets[@]}"
}

case "$what" in
win | win32 | native | all) ;;
*)
    echo "usage: scripts/build.sh [win|win32|native|all] [TARGET...]" >&2
    exit 2
    ;;
esac
if [ "$what" = win ] || [ "$what" = all ]; then
    if [ "${DEVORA_NO_DEBUG_INFO:-0}" = 1 ]; then
        build_windows win mingw-w64-x86_64.cmake wineprefix \
            "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
    else
        build_windows win mingw-w64-x86_64.cmake wineprefix \
            "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG"
    fi
fi
if [ "$what" = win32 ] || [ "$what" = all ]; then
    build_windows win32 mingw-w64-i686.cmake wineprefix32 \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
fi
if [ "$what" = native ] || [ "$what" = all ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$DEVORA_BUILD/native" >/dev/null
    cmake --build "$DEVORA_BUILD/native" -j "$jobs" "${targets[@]}"
fi
