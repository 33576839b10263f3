#!/bin/sh
# Runs a test program under Wine with two real drives of its own, when this
# machine lets us mount them (root, loop devices):
#   R: a filesystem image of 384 KB, loop-mounted: a disk that fills up
#   S: a folder mounted read-only, holding a DataFile: a folder the program
#      cannot write
# Their Windows paths go to the test in DEVORA_SMALL_DRIVE and
# DEVORA_READONLY_DRIVE. Where they cannot be made the test runs without them
# (and skips what needs them), saying why.
# Usage: with_small_drives.sh WORK_FOLDER WINE PROGRAM [ARGUMENTS...]
set -u
work="$1"; shift
: "${WINEPREFIX:?}"
small="$work/small"
readonly_source="$work/readonly-source"
readonly_mount="$work/readonly"
mounted_small=""
mounted_readonly=""

cleanup() {
    rm -f "$WINEPREFIX/dosdevices/r:" "$WINEPREFIX/dosdevices/s:"
    [ -n "$mounted_readonly" ] && umount "$readonly_mount" 2>/dev/null
    [ -n "$mounted_small" ] && umount "$small" 2>/dev/null
    rm -rf "$work"
}

why=""
if [ "$(id -u)" != 0 ]; then
    why="not root"
elif ! command -v mkfs.ext2 >/dev/null 2>&1; then
    why="no mkfs.ext2"
else
    # A stale mount of an earlier run that was cut off.
    umount "$readonly_mount" 2>/dev/null
    umount "$small" 2>/dev/null
    rm -rf "$work"
    mkdir -p "$small" "$readonly_source" "$readonly_mount"
    trap cleanup EXIT
    if ! dd if=/dev/zero of="$work/small.img" bs=1024 count=384 2>/dev/null ||
        ! mkfs.ext2 -q -F -m 0 -b 1024 "$work/small.img" >/dev/null 2>&1 ||
        ! mount -o loop "$work/small.img" "$small" 2>/dev/null; then
        why="cannot loop-mount an image here"
    else
        mounted_small=1
        chmod 777 "$small"
        printf 'C:\\A.EXE\r\nHIGH_PRIORITY_CLASS\r\nC:\\B.EXE\r\nIDLE_PRIORITY_CLASS\r\n' \
            >"$readonly_source/Velloran_DEVORA.dta.txt"
        if ! mount --bind "$readonly_source" "$readonly_mount" 2>/dev/null; then
            why="cannot bind-mount a folder here"
        else
            mounted_readonly=1
            if ! mount -o remount,bind,ro "$readonly_mount" 2>/dev/null; then
                why="cannot mount a folder read-only here"
            fi
        fi
    fi
fi

if [ -z "$why" ]; then
    ln -sfn "$small" "$WINEPREFIX/dosdevices/r:"
    ln -sfn "$readonly_mount" "$WINEPREFIX/dosdevices/s:"
    export DEVORA_SMALL_DRIVE='R:\' DEVORA_READONLY_DRIVE='S:\'
else
    echo "small drives not available ($why): their tests are skipped"
fi
"$@"
status=$?
exit "$status"
