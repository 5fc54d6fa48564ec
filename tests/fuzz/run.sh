#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build under address and undefined-behaviour
# sanitizers, on the corpus kept in tests/fuzz/corpus/TARGET.
#
#   tests/fuzz/run.sh BUILD_DIR runs N      each target for N runs; inputs that
#                                           add coverage join the kept corpus
#   tests/fuzz/run.sh BUILD_DIR seconds S   each target for S seconds (make test);
#                                           the kept corpus is only read
#
# Prints one line per target: runs, seconds, executions per second, corpus
# size. Any crash, hang, leak or sanitizer report fails the run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1 mode=$2 amount=$3
# FUZZ_TARGETS picks some of them (say, two halves run side by side).
read -r -a targets <<<"${FUZZ_TARGETS:-conversions tip_field tray_messages property_bag single_instance status_notifier display}"
# Inputs longer than a target reads make every run slower and find nothing
# more: a tip of 64 characters (cut beyond), up to 64 tray steps, 64 writes,
# 64 steps on the one-program channel, 32 calls of a panel, 48 desk events.
# A target on the toolkit keeps Qt's caches growing from one input to the
# next, so libFuzzer's leak check after each input would scan the whole heap
# every time (some 60 runs a second): those are leak-checked once, at the end
# of the run, which still reports any block lost on the way.
declare -A per_input_leaks=([conversions]=1)
declare -A max_len=([conversions]=512 [tip_field]=256 [tray_messages]=128 [property_bag]=512
                  [single_instance]=1024 [status_notifier]=512 [display]=1024)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$here/../lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d /tmp/nimbet-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
for t in "${targets[@]}"; do
  bin=$build/tests/fuzz/fuzz_$t
  [ -x "$bin" ] || { echo "fuzz: $bin is not built" >&2; exit 2; }
  kept=$here/corpus/$t
  mkdir -p "$kept" "$work/$t" "$work/$t-artifacts"
  case $mode in
    runs) limit=(-runs="$amount") ;;
    seconds) limit=(-max_total_time="$amount") ;;
    *) echo "fuzz: mode is runs or seconds" >&2; exit 2 ;;
  esac
  start=$(date +%s.%N)
  if ! "$bin" "${limit[@]}" -timeout=10 -rss_limit_mb=4096 -max_len="${max_len[$t]:-1024}" -detect_leaks="${per_input_leaks[$t]:-0}" -print_final_stats=1 \
       -artifact_prefix="$work/$t-artifacts/" "$work/$t" "$kept" >"$work/$t.log" 2>&1; then
    echo "fuzz: $t FAILED; its log:" >&2
    tail -60 "$work/$t.log" >&2
    mkdir -p "$build/fuzz-artifacts"
    cp -r "$work/$t-artifacts/." "$build/fuzz-artifacts/" 2>/dev/null || true
    status=1
    continue
  fi
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || echo 0)
  if [ "$mode" = runs ]; then
    "$bin" -merge=1 "$kept" "$work/$t" >"$work/$t-merge.log" 2>&1 || true
  fi
  printf 'fuzz: %-16s runs %10s  seconds %8.1f  per second %8.0f  kept corpus %s\n' \
    "$t" "$runs" "$took" "$(awk -v r="$runs" -v s="$took" 'BEGIN { printf "%d", (s > 0 ? r / s : 0) }')" "$(ls "$kept" | wc -l)"
done
exit $status
