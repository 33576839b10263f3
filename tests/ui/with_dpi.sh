#!/bin/sh
# Runs a test program under Wine once at each DPI given, in a Wine prefix of
# its own: Wine gives a process the DPI of the registry's LogPixels values as
# they stand when it starts. The prefix is made on first use (a few seconds)
# and kept; each run then costs about a second.
# Usage: with_dpi.sh PREFIX WINE "DPI..." PROGRAM [ARGUMENTS...]
# Each run gets DEVORA_EXPECTED_DPI and a gtest report "<program>_<dpi>.xml"
# in the current folder; the exit status is nonzero when any run failed.
set -u
prefix="$1" wine="$2" dpis="$3" program="$4"
shift 4
export WINEPREFIX="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
name=$(basename "$program" .exe)

if [ ! -f "$prefix/.devora-ready" ]; then
    mkdir -p "$prefix"
    "$wine" wineboot -i </dev/null >/dev/null 2>&1
    # Windows without X, as in the tests' own prefix.
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    touch "$prefix/.devora-ready"
fi
# One server for all the runs, ended with them. Its first client must not hold
# the caller's output open (services.exe and friends keep that client's stdio).
wineserver -p 2>/dev/null
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null' EXIT

status=0
for dpi in $dpis; do
    for key in 'HKCU\Control Panel\Desktop' \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
    done
    echo "== $name at $dpi dpi"
    DEVORA_EXPECTED_DPI="$dpi" "$wine" "$program" --gtest_output="xml:${name}_$dpi.xml" "$@" ||
        status=1
done
exit $status
