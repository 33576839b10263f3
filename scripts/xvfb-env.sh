# Sourced by the other scripts: makes sure DISPLAY names a running X server,
# starting Xvfb when there is none (its pid is then in DEVORA_XVFB_PID), with
# a screen of DEVORA_XVFB_SCREEN (default 1024x768).
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    : "${DEVORA_BUILD:?DEVORA_BUILD must name the build folder}"
    mkdir -p "$DEVORA_BUILD"
    rm -f "$DEVORA_BUILD/display.txt"
    Xvfb -displayfd 9 -screen 0 "${DEVORA_XVFB_SCREEN:-1024x768}x24" -nolisten tcp 9>"$DEVORA_BUILD/display.txt" \
        >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
        [ -s "$DEVORA_BUILD/display.txt" ] && break
        sleep 0.1
    done
    export DEVORA_XVFB_PID=$!
    export DISPLAY=":$(head -n1 "$DEVORA_BUILD/display.txt")"
    echo "Started Xvfb on $DISPLAY (pid $DEVORA_XVFB_PID)"
fi
