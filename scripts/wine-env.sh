# Sourced by the other scripts: the Wine environment of one build folder,
# for the x64 tree (default, build/wineprefix) or the x86 tree
# (`source scripts/wine-env.sh win32`, build/wineprefix32, a 32-bit prefix).
# Creates the prefix on first use (windows without X for in-process tests)
# and keeps one persistent wineserver, so each launch costs milliseconds.
: "${DEVORA_BUILD:?DEVORA_BUILD must name the build folder}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
if [ "${1:-win}" = win32 ]; then
    export WINEPREFIX="$DEVORA_BUILD/wineprefix32"
    # A prefix without a 64-bit side: the x86 build runs as on 32-bit Windows.
    export WINEARCH=win32
    export DEVORA_WINE=/usr/lib/wine/wine
else
    export WINEPREFIX="$DEVORA_BUILD/wineprefix"
    export WINEARCH=win64
    # Debian keeps the 64-bit loader out of PATH; calling it directly also
    # skips the "wine32 is missing" warning of the wrapper.
    export DEVORA_WINE=/usr/lib/wine/wine64
fi

if [ ! -f "$WINEPREFIX/.devora-ready" ]; then
    mkdir -p "$WINEPREFIX"
    "$DEVORA_WINE" wineboot -i </dev/null >/dev/null 2>&1
    "$DEVORA_WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
    # The desktop made before "null" keeps no driver: start afresh.
    wineserver -k || true
    wineserver -w || true
    touch "$WINEPREFIX/.devora-ready"
fi
if ! wineserver -p 2>/dev/null; then
    :  # already running for this prefix
fi
# services.exe and friends inherit the stdio of the first launch and keep it:
# make that launch one whose stdio leads nowhere, or a reading pipe never ends.
"$DEVORA_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
