#!/usr/bin/env bash
# Makes the pictures of the README from the real program under Wine, on its
# own desktop (scripts/run.sh with a fresh prefix and an Xvfb of its own),
# driven as a user would with xdotool: the main window with Rules for running
# Wine processes, the Set Priority dialog, the tray menu, the Links dialog;
# then the main window again at 96, 144 and 192 dpi (Windows' 100%, 150% and
# 200%), each on a desktop as many times larger.
# This is how the pictures in docs/ are refreshed:
#
#   scripts/screenshots.sh [OUTPUT_FOLDER]     (default docs/)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
OUT=$(mkdir -p "${1:-$ROOT/docs}" && cd "${1:-$ROOT/docs}" && pwd)
WORK="$DEVORA_BUILD/screenshots"
# A run apart from one started with scripts/run.sh: nothing of an earlier run
# (shortcuts, DataFile, windows) shows in the pictures.
export DEVORA_RUN_DIR="$WORK/run" DEVORA_RUN_PREFIX="$WORK/prefix"
unset DISPLAY

stop() { "$ROOT/scripts/run.sh" --stop >/dev/null 2>&1 || true; }
[ -f "$DEVORA_RUN_DIR/state" ] && stop
rm -rf "$WORK"
FOLDER="$WORK/folder"
mkdir -p "$FOLDER"
trap stop EXIT

# Accepted terms, so no first-run questions; Rules for processes every Wine
# desktop runs, so that the list shows requested classes taking effect.
printf '%s\r\n' "The Terms and Conditions and Disclaimer for 'Velloran_DEVORA v1.0.2.7' have been accepted." \
    >"$FOLDER/TermsAccepted.txt"
printf '%s\r\n' \
    'C:\windows\system32\plugplay.exe' IDLE_PRIORITY_CLASS \
    'C:\windows\system32\services.exe' BELOW_NORMAL_PRIORITY_CLASS \
    'C:\windows\system32\explorer.exe' ABOVE_NORMAL_PRIORITY_CLASS \
    'C:\windows\system32\winedevice.exe' HIGH_PRIORITY_CLASS \
    'C:\windows\system32\svchost.exe' NULL \
    >"$FOLDER/Velloran_DEVORA.dta.txt"

"$ROOT/scripts/run.sh" "$FOLDER" >"$WORK/run.log"
# shellcheck disable=SC1091
source "$DEVORA_RUN_DIR/state"
export DISPLAY="$RUN_DISPLAY"
export WINEPREFIX="$DEVORA_RUN_PREFIX" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
REMOTE="$DEVORA_BUILD/win/tests/app/devora_remote.exe"
# A Windows console program ends its lines with CR LF.
remote() {
    local out status=0
    out=$(/usr/lib/wine/wine64 "$REMOTE" "$@" 2>/dev/null) || status=$?
    printf '%s' "${out//$'\r'/}"
    return "$status"
}

MAIN="Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN"
SET_PRIORITY="Velloran_DEVORA v1.0.2.7 - Set Priority - OSTREVIN"
LINKS="Velloran_DEVORA v1.0.2.7 - Links - OSTREVIN"

# wait_for STATUS COMMAND...: until devora_remote COMMAND exits with STATUS
# (0: shown, 3: hidden, 1: gone); its output is then in $rect.
wait_for() {
    local want=$1 status
    shift
    for _ in $(seq 1 80); do
        status=0
        rect=$(remote "$@") || status=$?
        [ "$status" -eq "$want" ] && return 0
        sleep 0.25
    done
    import -display "$DISPLAY" -window root "$WORK/failed.png"
    echo "screenshots: gave up waiting for '$*' to give status $want (desktop: $WORK/failed.png)" >&2
    exit 1
}

# shot NAME X Y WIDTH HEIGHT: that part of the desktop as docs/NAME.png,
# without the time chunks that would change the file at every run.
shot() {
    import -display "$DISPLAY" -window root -crop "${4}x${5}+${2}+${3}" +repage \
        -define png:exclude-chunks=date,time -strip "$OUT/$1.png"
    echo "$OUT/$1.png"
}

# shot_main_window NAME: the program just started, its main window as
# docs/NAME.png. It starts hidden; a second after start-up its first cycle
# applies the Rules, and the list shows the result.
shot_main_window() {
    wait_for 3 rect "#32770" "$MAIN"
    sleep 3
    remote show
    wait_for 0 rect "#32770" "$MAIN"
    sleep 1
    read -r x y w h <<<"$rect"
    shot "$1" "$x" "$y" "$w" "$h"
}

shot_main_window main_window

# Set Priority for plugplay.exe, through the list's context menu; its last
# item is Set Priority.
wait_for 0 row plugplay.exe
read -r x y w h <<<"$rect"
xdotool mousemove $((x + 40)) $((y + h / 2)) click 3
wait_for 0 rect "#32768" -
xdotool key Up Return
wait_for 0 rect "#32770" "$SET_PRIORITY"
sleep 1
read -r x y w h <<<"$rect"
shot set_priority "$x" "$y" "$w" "$h"
xdotool key Escape
wait_for 1 rect "#32770" "$SET_PRIORITY"

# The Links dialog, from the main window's Common menu (its first item), by
# keyboard.
xdotool key F10 Right Right Down Return
wait_for 0 rect "#32770" "$LINKS"
sleep 1
read -r x y w h <<<"$rect"
shot links "$x" "$y" "$w" "$h"
xdotool key Escape
wait_for 1 rect "#32770" "$LINKS"

# The tray menu, over the notification area, with the main window closed.
# Its owner is hidden, so it takes no keys here; scripts/run.sh --stop closes it.
xdotool key alt+F4
wait_for 3 rect "#32770" "$MAIN"
read -r width height < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
xdotool mousemove $((width - 11)) $((height - 11)) click 3
wait_for 0 rect "#32768" -
# Away from the icon, so that its tooltip goes.
xdotool mousemove $((width / 2)) $((height / 2))
sleep 1.5
read -r x y w h <<<"$rect"
x=$((x - 40)) y=$((y - 40))
shot tray_menu "$x" "$y" $((width - x)) $((height - y))

# The main window at three DPIs, from the same folder: the same program
# started again in the same prefix, which takes the DPI as it starts.
for dpi in 96 144 192; do
    stop
    unset DISPLAY
    DEVORA_RUN_DPI=$dpi DEVORA_RUN_DESKTOP="$((1024 * dpi / 96))x$((768 * dpi / 96))" \
        "$ROOT/scripts/run.sh" "$FOLDER" >"$WORK/run-$dpi.log"
    # shellcheck disable=SC1091
    source "$DEVORA_RUN_DIR/state"
    export DISPLAY="$RUN_DISPLAY"
    shot_main_window "main_window_${dpi}dpi"
done
