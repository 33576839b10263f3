#!/usr/bin/env bash
# Runs each libFuzzer target of the native build for the given number of
# seconds in all (default 60), from a fresh corpus seeded with sample files.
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
for target in "${targets[@]}"; do
    name=$(basename "$target")
    corpus="$DEVORA_BUILD/fuzz-corpus/$name"
    mkdir -p "$corpus"
    cp -n "$ROOT"/tests/rules/fuzz_seeds/* "$corpus"/ 2>/dev/null || true
    echo "== $name for ${each}s"
    (cd "$DEVORA_BUILD" && "$target" -max_total_time="$each" -max_len=200000 -print_final_stats=1 \
        "$corpus" 2>&1 | grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|#[0-9]+ +DONE|==[0-9]+==ERROR|SUMMARY)' || true)
    # A crash leaves a crash- file and a nonzero exit; make it fail the run.
    if ls "$DEVORA_BUILD"/crash-* "$DEVORA_BUILD"/leak-* "$DEVORA_BUILD"/timeout-* >/dev/null 2>&1; then
        echo "fuzzer $name found a failing input"
        exit 1
    fi
done
