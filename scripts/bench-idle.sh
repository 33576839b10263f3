#!/usr/bin/env bash
# The program hidden in its tray beside an empty tray program with the same
# one-second timer that only enumerates the processes each tick, for
# IDLE_SECONDS (default 600): CPU time and voluntary context switches
# (wake-ups: all threads, and the main thread alone) from /proc, sampled every
# second, and the working set at the end. Each runs in a Wine prefix and
# desktop of its own, so that each has its own wineserver, whose work on the
# program's behalf is counted with it. Then the latency from a program's start
# to the class its Rule asks for, over 100 starts. Called by scripts/bench.sh;
# needs a built Windows tree.
#
#   scripts/bench-idle.sh [SECONDS] [EARLIER_EXE]
#
# With EARLIER_EXE (another build of Velloran_DEVORA.exe, say from an earlier
# commit) that build runs as well, in a third prefix of its own, side by side
# in the same run: a before-and-after that the machine's load cannot skew.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
seconds="${1:-600}"
earlier="${2:-}"
"$ROOT/scripts/build.sh" win Velloran_DEVORA empty_tray new_program_latency devora_sleeper >/dev/null
WIN="$DEVORA_BUILD/win"
RUN="$DEVORA_BUILD/bench-idle"
rm -rf "$RUN"
mkdir -p "$RUN/program"
sides=(program empty)
if [ -n "$earlier" ]; then
    earlier=$(realpath "$earlier")
    sides=(program earlier empty)
fi

# A display, and two prefixes with a real X driver.
export WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
WINE=/usr/lib/wine/wine64
saved="$DEVORA_BUILD"; DEVORA_BUILD="$RUN"; unset DISPLAY DEVORA_XVFB_PID
source "$ROOT/scripts/xvfb-env.sh" >/dev/null
DEVORA_BUILD="$saved"
for who in "${sides[@]}"; do
    prefix="$DEVORA_BUILD/bench-prefix-$who"
    if [ ! -f "$prefix/.devora-ready" ]; then
        mkdir -p "$prefix"
        WINEPREFIX="$prefix" "$WINE" wineboot -i </dev/null >/dev/null 2>&1
        touch "$prefix/.devora-ready"
    fi
done
cleanup() {
    for who in "${sides[@]}"; do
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
if [ -n "$earlier" ]; then
    # A folder of its own with the same files, and a copy of that build under
    # the program's name: the two are told apart by their folders.
    mkdir -p "$RUN/earlier"
    cp "$RUN/program/Velloran_DEVORA.dta.txt" "$RUN/program/TermsAccepted.txt" "$RUN/earlier/"
    cp "$earlier" "$RUN/earlier/Velloran_DEVORA.exe"
fi

start_in() { # side folder exe
    (cd "$2" && WINEPREFIX="$DEVORA_BUILD/bench-prefix-$1" setsid "$WINE" explorer \
        "/desktop=$1,640x480,x11" "$(winpath "$3")" </dev/null >>"$RUN/wine.log" 2>&1 &)
}
: >"$RUN/wine.log"
start_in program "$RUN/program" "$WIN/Velloran_DEVORA.exe"
[ -n "$earlier" ] && start_in earlier "$RUN/earlier" "$RUN/earlier/Velloran_DEVORA.exe"
start_in empty "$RUN/program" "$WIN/bench/empty_tray.exe"
cd "$RUN/program"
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
[ -n "$earlier" ] && earlier_pid=$(pid_of "$(winpath "$RUN/earlier/Velloran_DEVORA.exe")")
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
# Per side: the Linux process and its wineserver.
declare -A pid_of_side server_of_side
pid_of_side[program]=$program
pid_of_side[empty]=$empty
[ -n "$earlier" ] && pid_of_side[earlier]=$earlier_pid
for who in "${sides[@]}"; do
    server_of_side[$who]=$(server_of "$DEVORA_BUILD/bench-prefix-$who")
done
sleep 3  # past start-up and the first cycle

# One line per second: elapsed, then for each side CPU ticks, voluntary
# switches of all threads and of the main thread, resident kB, and its
# wineserver's CPU ticks.
sample() {
    local pid=$1 server=$2
    local ticks switches main rss
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    # Every thread's, as the CPU time counts every thread's.
    switches=$(cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}')
    # The thread that runs the message loop and the ticks.
    main=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/task/$pid/status")
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    echo "$ticks $switches $main $rss $(awk '{print $14 + $15}' "/proc/$server/stat")"
}
for ((t = 0; t <= seconds; t++)); do
    line="$t"
    for who in "${sides[@]}"; do
        line="$line $(sample "${pid_of_side[$who]}" "${server_of_side[$who]}")"
    done
    echo "$line"
    sleep 1
done >"$RUN/series.txt"

# Where each working set lies: resident kB per mapped file.
for who in "${sides[@]}"; do
    awk '/^[0-9a-f]+-[0-9a-f]+ / {name = ($6 == "" ? "[anonymous]" : $6)} /^Rss:/ {rss[name] += $2} END {for (n in rss) print rss[n], n}' \
        "/proc/${pid_of_side[$who]}/smaps" | sort -rn >"$RUN/rss-$who.txt"
done

WINEPREFIX="$DEVORA_BUILD/bench-prefix-program" "$WINE" "$WIN/bench/new_program_latency.exe" "$(winpath "$WIN/tests/support/devora_sleeper.exe")" \
    "$probe_path" 100 | tee "$RUN/latency.txt"

python3 - "$RUN/series.txt" "$(getconf CLK_TCK)" "$seconds" "$RUN" "${sides[@]}" <<'PY'
import sys
rows = [list(map(int, line.split())) for line in open(sys.argv[1])]
hz, seconds, run, sides = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5:]
names = {"program": "program", "earlier": "earlier build", "empty": "empty tray program"}
def column(i):
    return [r[i] for r in rows]
side = {}
for n, who in enumerate(sides):
    own, sw, main, rss, server = (column(1 + 5 * n + i) for i in range(5))
    side[who] = dict(own=own, sw=sw, main=main, rss=rss,
                     cpu=[a + b for a, b in zip(own, server)])  # with its wineserver
def cycle_split(cpu):
    # The cycles run once every 61 ticks: the seconds that hold them are the
    # program's largest CPU steps, one per 61 seconds.
    deltas = [b - a for a, b in zip(cpu, cpu[1:])]
    cycles = max(1, round(len(deltas) / 61))
    cycle_seconds = set(sorted(range(len(deltas)), key=lambda i: deltas[i])[-cycles:])
    between = sum(d for i, d in enumerate(deltas) if i not in cycle_seconds)
    return cycles, between, sum(deltas[i] for i in cycle_seconds)
def total(values):
    return values[-1] - values[0]
def ratio(a, b):
    return f"{a / b:.2f}x" if b else ("1.00x" if a == 0 else "n/a (yardstick 0)")
def ms(ticks):
    return ticks * 1000 // hz
e = side["empty"]
programs = [w for w in sides if w != "empty"]
print(f"\n## Idle, {seconds} s hidden, side by side (CPU in ms, the process's and its wineserver's; wake-ups = voluntary context switches)")
print("| | " + " | ".join(names[w] for w in programs) + " | empty tray program | " +
      " | ".join(f"ratio, {names[w]}" for w in programs) + " |")
print("|---" * (2 + 2 * len(programs)) + "|")
def row(label, values, yardstick):
    print(f"| {label} | " + " | ".join(str(v) for v in values) + f" | {yardstick} | " +
          " | ".join(ratio(v, yardstick) if yardstick != "" else "" for v in values) + " |")
split = {w: cycle_split(side[w]["cpu"]) for w in programs}
row("CPU between cycles", [ms(split[w][1]) for w in programs], ms(total(e["cpu"])))
print(f"| CPU in the {split[programs[0]][0]} cycles | " + " | ".join(str(ms(split[w][2])) for w in programs) +
      " | |" + " |" * len(programs))
print("| of which the process alone, whole run | " + " | ".join(str(ms(total(side[w]["own"]))) for w in programs) +
      f" | {ms(total(e['own']))} |" + " |" * len(programs))
row("wake-ups, main thread", [total(side[w]["main"]) for w in programs], total(e["main"]))
row("wake-ups, all threads", [total(side[w]["sw"]) for w in programs], total(e["sw"]))
row("working set at the end (kB)", [side[w]["rss"][-1] for w in programs], e["rss"][-1])
def by_file(name):
    out = {}
    for line in open(name):
        kb, _, path = line.strip().partition(" ")
        out[path.rsplit("/", 1)[-1]] = out.get(path.rsplit("/", 1)[-1], 0) + int(kb)
    return out
p_files, e_files = by_file(f"{run}/rss-program.txt"), by_file(f"{run}/rss-empty.txt")
diffs = sorted(((p_files.get(n, 0) - e_files.get(n, 0), n) for n in set(p_files) | set(e_files)), reverse=True)
print("\nworking set, program minus empty tray program, by mapped file (kB):")
for kb, name in diffs[:12]:
    if kb:
        print(f"  {kb:+6d}  {name}")
PY
