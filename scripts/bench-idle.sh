#!/usr/bin/env bash
# The program hidden in its tray beside an empty tray program with the same
# one-second timer and nothing else, for IDLE_SECONDS (default 600): CPU time
# and voluntary context switches (wake-ups) from /proc, sampled every second,
# and the working set at the end. Each runs in a Wine prefix and desktop of its
# own, so that each has its own wineserver, whose work on the program's behalf
# is counted with it. Then the
# latency from a program's start to the class its Rule asks for, over 100
# starts. Called by scripts/bench.sh; needs a built Windows tree.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
seconds="${1:-600}"
WIN="$DEVORA_BUILD/win"
RUN="$DEVORA_BUILD/bench-idle"
rm -rf "$RUN"
mkdir -p "$RUN/program"

# A display, and two prefixes with a real X driver.
export WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
WINE=/usr/lib/wine/wine64
saved="$DEVORA_BUILD"; DEVORA_BUILD="$RUN"; unset DISPLAY DEVORA_XVFB_PID
source "$ROOT/scripts/xvfb-env.sh" >/dev/null
DEVORA_BUILD="$saved"
for who in program empty; do
    prefix="$DEVORA_BUILD/bench-prefix-$who"
    if [ ! -f "$prefix/.devora-ready" ]; then
        mkdir -p "$prefix"
        WINEPREFIX="$prefix" "$WINE" wineboot -i </dev/null >/dev/null 2>&1
        touch "$prefix/.devora-ready"
    fi
done
cleanup() {
    for who in program empty; do
        WINEPREFIX="$DEVORA_BUILD/bench-prefix-$who" wineserver -k 2>/dev/null || true
    done
    [ -n "${DEVORA_XVFB_PID:-}" ] && kill "$DEVORA_XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

winpath() { echo "Z:${1//\//\\}"; }
probe_path="$(winpath "$RUN/program/started.exe")"
# 1,000 Rules, one of them for the programs the latency probe starts.
python3 - "$RUN/program/Velloran_DEVORA.dta.txt" "$probe_path" <<'PY'
import sys
with open(sys.argv[1], "w", newline="\r\n") as f:
    f.write(sys.argv[2] + "\nHIGH_PRIORITY_CLASS\n")
    for i in range(999):
        f.write(f"C:\\Program Files\\Tool {i}\\tool{i}.exe\nIDLE_PRIORITY_CLASS\n")
PY
printf "The Terms and Conditions and Disclaimer for 'Velloran_DEVORA v1.0.2.7' have been accepted." \
    >"$RUN/program/TermsAccepted.txt"

cd "$RUN/program"
WINEPREFIX="$DEVORA_BUILD/bench-prefix-program" setsid "$WINE" explorer /desktop=program,640x480,x11 \
    "$(winpath "$WIN/Velloran_DEVORA.exe")" </dev/null >"$RUN/wine.log" 2>&1 &
WINEPREFIX="$DEVORA_BUILD/bench-prefix-empty" setsid "$WINE" explorer /desktop=empty,640x480,x11 \
    "$(winpath "$WIN/bench/empty_tray.exe")" </dev/null >>"$RUN/wine.log" 2>&1 &
# The Linux process of a Windows one: its command line is its Windows path.
pid_of() {
    for _ in $(seq 1 100); do
        for dir in /proc/[0-9]*; do
            if [ "$(head -z -n1 "$dir/cmdline" 2>/dev/null | tr -d '\0')" = "$1" ]; then
                basename "$dir"
                return
            fi
        done
        sleep 0.1
    done
    echo "could not find $1" >&2
    exit 1
}
program=$(pid_of "$(winpath "$WIN/Velloran_DEVORA.exe")")
empty=$(pid_of "$(winpath "$WIN/bench/empty_tray.exe")")
# Each prefix's wineserver: the one whose environment names that prefix.
server_of() {
    for dir in /proc/[0-9]*; do
        if [ "$(head -z -n1 "$dir/cmdline" 2>/dev/null | tr -d '\0')" = /usr/lib/wine/wineserver64 ] &&
            tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qx "WINEPREFIX=$1"; then
            basename "$dir"
            return
        fi
    done
    echo "no wineserver for $1" >&2
    exit 1
}
program_server=$(server_of "$DEVORA_BUILD/bench-prefix-program")
empty_server=$(server_of "$DEVORA_BUILD/bench-prefix-empty")
sleep 3  # past start-up and the first cycle

# One line per second: elapsed, then for each program CPU ticks, voluntary
# switches and resident kB, and its wineserver's CPU ticks.
sample() {
    local pid=$1
    local ticks switches rss
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    # Every thread's, as the CPU time counts every thread's.
    switches=$(cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}')
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    echo "$ticks $switches $rss"
}
for ((t = 0; t <= seconds; t++)); do
    echo "$t $(sample "$program") $(sample "$empty") $(awk '{print $14 + $15}' "/proc/$program_server/stat") $(awk '{print $14 + $15}' "/proc/$empty_server/stat")"
    sleep 1
done >"$RUN/series.txt"

# Where each working set lies: resident kB per mapped file.
for who in program empty; do
    awk '/^[0-9a-f]+-[0-9a-f]+ / {name = ($6 == "" ? "[anonymous]" : $6)} /^Rss:/ {rss[name] += $2} END {for (n in rss) print rss[n], n}' \
        "/proc/${!who}/smaps" | sort -rn >"$RUN/rss-$who.txt"
done

WINEPREFIX="$DEVORA_BUILD/bench-prefix-program" "$WINE" "$WIN/bench/new_program_latency.exe" "$(winpath "$WIN/tests/support/devora_sleeper.exe")" \
    "$probe_path" 100 | tee "$RUN/latency.txt"

python3 - "$RUN/series.txt" "$(getconf CLK_TCK)" "$seconds" "$RUN/rss-program.txt" "$RUN/rss-empty.txt" <<'PY'
import sys
rows = [list(map(int, line.split())) for line in open(sys.argv[1])]
hz, seconds = int(sys.argv[2]), int(sys.argv[3])
def column(i):
    return [r[i] for r in rows]
p_own, p_sw, p_rss, e_own, e_sw, e_rss, p_server, e_server = (column(i) for i in range(1, 9))
# The program's CPU with its wineserver's, each side.
p_cpu = [a + b for a, b in zip(p_own, p_server)]
e_cpu = [a + b for a, b in zip(e_own, e_server)]
deltas = [b - a for a, b in zip(p_cpu, p_cpu[1:])]
# The cycles run once every 61 ticks: the seconds that hold them are the
# program's largest CPU steps, one per 61 seconds.
cycles = max(1, round(len(deltas) / 61))
cycle_seconds = set(sorted(range(len(deltas)), key=lambda i: deltas[i])[-cycles:])
between = sum(d for i, d in enumerate(deltas) if i not in cycle_seconds)
in_cycles = sum(deltas[i] for i in cycle_seconds)
e_total = e_cpu[-1] - e_cpu[0]
p_sw_total, e_sw_total = p_sw[-1] - p_sw[0], e_sw[-1] - e_sw[0]
def ratio(a, b):
    return f"{a / b:.2f}x" if b else ("1.00x" if a == 0 else "n/a (yardstick 0)")
print(f"\n## Idle, {seconds} s hidden, side by side (CPU in ms, the process's and its wineserver's; wake-ups = voluntary context switches of all its threads)")
print(f"| | program | empty tray program | ratio |")
print(f"|---|---|---|---|")
print(f"| CPU between cycles | {between * 1000 // hz} | {e_total * 1000 // hz} | {ratio(between, e_total)} |")
print(f"| CPU in the {cycles} cycles | {in_cycles * 1000 // hz} | | |")
print(f"| of which the process alone, whole run | {(p_own[-1] - p_own[0]) * 1000 // hz} | {(e_own[-1] - e_own[0]) * 1000 // hz} | |")
print(f"| wake-ups | {p_sw_total} | {e_sw_total} | {ratio(p_sw_total, e_sw_total)} |")
print(f"| working set at the end (kB) | {p_rss[-1]} | {e_rss[-1]} | {ratio(p_rss[-1], e_rss[-1])} |")
def by_file(name):
    out = {}
    for line in open(name):
        kb, _, path = line.strip().partition(" ")
        out[path.rsplit("/", 1)[-1]] = out.get(path.rsplit("/", 1)[-1], 0) + int(kb)
    return out
p_files, e_files = by_file(sys.argv[4]), by_file(sys.argv[5])
diffs = sorted(((p_files.get(n, 0) - e_files.get(n, 0), n) for n in set(p_files) | set(e_files)), reverse=True)
print("\nworking set, program minus empty tray program, by mapped file (kB):")
for kb, name in diffs[:12]:
    if kb:
        print(f"  {kb:+6d}  {name}")
PY
