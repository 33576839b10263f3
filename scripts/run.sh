#!/usr/bin/env bash
# Runs Velloran_DEVORA under Wine, on a Windows-like virtual desktop whose
# taskbar has the notification area the program lives in.
#
#   scripts/run.sh [--x86] [FOLDER]
#                                  install what is missing, build the program,
#                                  start it in FOLDER (default ~/Velloran_DEVORA):
#                                  its DataFile, backups and TermsAccepted.txt
#                                  live in the folder it is started from;
#                                  --x86: the 32-bit build in a 32-bit prefix
#   scripts/run.sh --show          open its main window (as a click on its tray icon)
#   scripts/run.sh --screenshot [FILE.png]
#                                  picture of the whole virtual desktop
#   scripts/run.sh --stop          Exit the program (the backups are rotated),
#                                  then close the desktop and the Xvfb started here
#
# Without a display an Xvfb is started. The program runs in a Wine prefix of its
# own (build/run-prefix, build/run-prefix32 for --x86), apart from the test
# prefixes, whose tests lower every process in them and whose windows have no
# X driver. DEVORA_RUN_PREFIX and DEVORA_RUN_DIR (the state, log and Xvfb
# display file, build/run) name others, for a run beside this one.
# DEVORA_RUN_DPI (96, 144, 192...) gives the prefix that DPI before the start,
# as Windows' display scaling would (kept for later runs in that prefix), and
# DEVORA_RUN_DESKTOP the desktop's size (default 1024x768).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
RUN_DIR="${DEVORA_RUN_DIR:-$DEVORA_BUILD/run}"
STATE="$RUN_DIR/state"
RUN_TREE=win
DESKTOP="${DEVORA_RUN_DESKTOP:-1024x768}"

use_run_prefix() {
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
    if [ "$RUN_TREE" = win32 ]; then
        export WINEPREFIX="${DEVORA_RUN_PREFIX:-$DEVORA_BUILD/run-prefix32}"
        export WINEARCH=win32
        DEVORA_WINE=/usr/lib/wine/wine
    else
        export WINEPREFIX="${DEVORA_RUN_PREFIX:-$DEVORA_BUILD/run-prefix}"
        export WINEARCH=win64
        DEVORA_WINE=/usr/lib/wine/wine64
    fi
    PROGRAM="$DEVORA_BUILD/$RUN_TREE/Velloran_DEVORA.exe"
    REMOTE="$DEVORA_BUILD/$RUN_TREE/tests/app/devora_remote.exe"
}

load_state() {
    if [ ! -f "$STATE" ]; then
        echo "Velloran_DEVORA is not running (no $STATE)." >&2
        exit 1
    fi
    # shellcheck disable=SC1090
    source "$STATE"
    export DISPLAY="$RUN_DISPLAY"
    use_run_prefix
}

alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

case "${1:-}" in
--show)
    load_state
    "$DEVORA_WINE" "$REMOTE" show
    exit 0
    ;;
--screenshot)
    load_state
    file="${2:-$PWD/velloran_devora.png}"
    import -display "$DISPLAY" -window root "$file"
    echo "Screenshot of $DISPLAY: $file"
    exit 0
    ;;
--stop)
    load_state
    if alive "${RUN_DESKTOP_PID:-}"; then
        "$DEVORA_WINE" "$REMOTE" exit || echo "Could not end it through Exit; closing Wine." >&2
        # The desktop process outlives the program; end this prefix's Wine.
        wineserver -k 2>/dev/null || true
    fi
    if alive "${RUN_XVFB_PID:-}"; then
        kill "$RUN_XVFB_PID"
    fi
    rm -f "$STATE"
    echo "Stopped."
    exit 0
    ;;
-h | --help)
    sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
--x86)
    RUN_TREE=win32
    shift
    ;;
-*)
    echo "unknown option $1 (see --help)" >&2
    exit 2
    ;;
esac

FOLDER="${1:-$HOME/Velloran_DEVORA}"
mkdir -p "$FOLDER" "$RUN_DIR"
FOLDER=$(cd "$FOLDER" && pwd)

if [ -f "$STATE" ]; then
    running=$(source "$STATE" && alive "${RUN_DESKTOP_PID:-}" && echo "$RUN_DESKTOP_PID on $RUN_DISPLAY" || true)
    if [ -n "$running" ]; then
        echo "Already running (desktop pid $running); scripts/run.sh --stop first." >&2
        exit 1
    fi
    rm -f "$STATE"
fi

"$ROOT/scripts/install-deps.sh"
# The program and the helper behind --show and --stop; the tests are not needed.
"$ROOT/scripts/build.sh" "$RUN_TREE" Velloran_DEVORA devora_remote

# A display: the user's, or an Xvfb of our own that outlives this script.
RUN_XVFB_PID=""
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    saved_build="$DEVORA_BUILD"
    DEVORA_BUILD="$RUN_DIR"
    unset DISPLAY DEVORA_XVFB_PID
    DEVORA_XVFB_SCREEN="$DESKTOP" source "$ROOT/scripts/xvfb-env.sh"
    DEVORA_BUILD="$saved_build"
    RUN_XVFB_PID="${DEVORA_XVFB_PID:-}"
fi

use_run_prefix
if [ ! -f "$WINEPREFIX/.devora-ready" ]; then
    echo "Creating the Wine prefix $WINEPREFIX (once, about 10 s)"
    mkdir -p "$WINEPREFIX"
    "$DEVORA_WINE" wineboot -i </dev/null >/dev/null 2>&1
    touch "$WINEPREFIX/.devora-ready"
fi
if [ -n "${DEVORA_RUN_DPI:-}" ]; then
    # Wine takes the DPI from these two values as a process starts.
    for key in 'HKCU\Control Panel\Desktop' \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        "$DEVORA_WINE" reg add "$key" /v LogPixels /t REG_DWORD /d "$DEVORA_RUN_DPI" /f \
            </dev/null >/dev/null 2>&1
    done
fi

cd "$FOLDER"
# Wine's drive Z: is the Unix root.
setsid "$DEVORA_WINE" explorer /desktop=shell,"$DESKTOP",x11 "Z:${PROGRAM//\//\\}" \
    </dev/null >"$RUN_DIR/wine.log" 2>&1 &
RUN_DESKTOP_PID=$!
cat >"$STATE" <<EOF
RUN_DISPLAY='$DISPLAY'
RUN_XVFB_PID='$RUN_XVFB_PID'
RUN_DESKTOP_PID='$RUN_DESKTOP_PID'
RUN_FOLDER='$FOLDER'
RUN_TREE='$RUN_TREE'
EOF

cat <<EOF

Velloran_DEVORA is starting on display $DISPLAY, in a $DESKTOP Wine desktop
window, from the folder $FOLDER
(its DataFile: $FOLDER/Velloran_DEVORA.dta.txt).

On its first start it shows its disclaimer: answer it in that window. It then
lives in the notification area at the bottom right of the desktop's taskbar:
left-click the icon for the main window, right-click it for its menu.

See it:   scripts/run.sh --screenshot shot.png      (picture of the desktop)
EOF
if [ -n "$RUN_XVFB_PID" ]; then
    if command -v x11vnc >/dev/null; then
        echo "          x11vnc -display $DISPLAY -localhost -nopw   (then a VNC viewer on localhost:5900)"
    fi
    echo "          xdotool with DISPLAY=$DISPLAY clicks and types on it"
fi
cat <<EOF
Main window:  scripts/run.sh --show
Stop:         scripts/run.sh --stop   (Exit: the DataFile backups are rotated)
EOF
