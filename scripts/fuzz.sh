#!/usr/bin/env bash
# Runs each libFuzzer target of the native build for the given number of
# seconds in all (default 60), from a corpus seeded with sample files. Fails
# when a target crashes, reports a sanitizer error or a mismatch, or exits
# with an error.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
total="${1:-60}"

"$ROOT/scripts/build.sh" native >/dev/null
mapfile -t targets < <(find "$DEVORA_BUILD/native" -maxdepth 3 -type f -name 'fuzz_*' -perm -u+x | sort)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets built"
    exit 0
fi
each=$(( total / ${#targets[@]} ))
[ "$each" -ge 1 ] || each=1
artifacts="$DEVORA_BUILD/fuzz-artifacts"
mkdir -p "$artifacts"
failed=0
for target in "${targets[@]}"; do
    name=$(basename "$target")
    corpus="$DEVORA_BUILD/fuzz-corpus/$name"
    log="$DEVORA_BUILD/fuzz-$name.log"
    mkdir -p "$corpus"
    # The shared samples, and a target's own ones in a folder of its name.
    cp -n "$ROOT"/tests/rules/fuzz_seeds/* "$corpus"/ 2>/dev/null || true
    cp -n "$ROOT/tests/rules/fuzz_seeds/$name"/* "$corpus"/ 2>/dev/null || true
    rm -f "$artifacts/$name-"*
    echo "== $name for ${each}s"
    start=$(date +%s)
    status=0
    (cd "$DEVORA_BUILD" && "$target" -max_total_time="$each" -max_len=200000 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" "$corpus" >"$log" 2>&1) || status=$?
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|#[0-9]+ +DONE|==[0-9]+==ERROR|SUMMARY|MISMATCH)' "$log" || true
    echo "$name: $(( $(date +%s) - start )) s, exit status $status (log: $log)"
    if [ "$status" -ne 0 ] || grep -q -E '^==[0-9]+==ERROR' "$log" ||
        ls "$artifacts/$name-"* "$DEVORA_BUILD"/crash-* "$DEVORA_BUILD"/leak-* "$DEVORA_BUILD"/timeout-* >/dev/null 2>&1; then
        echo "fuzzer $name found a failing input"
        failed=1
    fi
done
exit "$failed"
