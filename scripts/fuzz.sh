#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehavior-
# Sanitizer in build-fuzz/ and fuzzes every target, or the one named, for the given seconds:
#
#     scripts/fuzz.sh [TARGET|all] [SECONDS]      (default: all, 60 seconds each)
#     scripts/fuzz.sh --merge TARGET              (adds the inputs found to fuzz/corpus/)
#
# One fuzzing process at a time. New inputs go to build-fuzz/work/<target>/, never into the
# committed corpus, unless merged on purpose with --merge (which keeps only the inputs that
# add coverage). Crashing, hanging and out-of-memory inputs are written to
# fuzz/findings/<target>/; the run goes on after them.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(filter textimport odtmerge catalogue tablelist profile presets choices gridlayout
         salutations dbase paradox)

# The longest input worth trying per target: descriptor files and filters are short, text
# files and packages need room for several lines or entries.
max_len() {
    case "$1" in
        filter) echo 16384 ;;
        textimport | odtmerge) echo 65536 ;;
        dbase | paradox) echo 16384 ;;
        *) echo 16384 ;;
    esac
}

merge=0
if [ "${1:-}" = "--merge" ]; then
    merge=1
    shift
fi
which="${1:-all}"
seconds="${2:-60}"
if [ "$which" = all ]; then
    chosen=("${targets[@]}")
elif [[ " ${targets[*]} " == *" $which "* ]]; then
    chosen=("$which")
else
    echo "Unbekanntes Ziel „$which“; es gibt: all ${targets[*]}" >&2
    exit 2
fi

# clang and its runtime libraries (libFuzzer among them); the ordinary build needs neither.
source scripts/install-missing.sh
install_missing clang libclang-rt-dev

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j2 --target fuzz_targets

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

for target in "${chosen[@]}"; do
    binary="build-fuzz/fuzz/fuzz_$target"
    work="build-fuzz/work/$target"
    findings="fuzz/findings/$target"
    mkdir -p "$work" "$findings"
    dictionary=()
    [ -f "fuzz/$target.dict" ] && dictionary=("-dict=fuzz/$target.dict")
    if [ "$merge" -eq 1 ]; then
        "$binary" -merge=1 -rss_limit_mb=2048 -max_len="$(max_len "$target")" \
            "fuzz/corpus/$target" "$work"
        continue
    fi
    echo "== $target: $seconds s"
    "$binary" "$work" "fuzz/corpus/$target" "${dictionary[@]}" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -max_len="$(max_len "$target")" -artifact_prefix="$findings/" \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -print_final_stats=1 2>&1 | tee "build-fuzz/work/$target.log" |
        grep -E '^(#|INFO: (fuzzed|exiting)|==[0-9]+==ERROR|SUMMARY|.*(crash|timeout|oom)-)' || true
done
