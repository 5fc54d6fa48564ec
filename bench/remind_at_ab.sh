#!/usr/bin/env bash
# The idle figure of 100 notes in "Remind At" for two builds of nimbet-note,
# taken in turn on one private test desktop, so that the machine's changing
# load falls on both alike: for a change to what each tick costs.
#
#   bench/remind_at_ab.sh BUILD_DIR PROGRAM_A PROGRAM_B [ROUNDS]
#
# BUILD_DIR holds bench/xwatch. Prints one line a round and program; the
# raw session outputs stay in the folder it names.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
build=$1 a=$2 b=$3 rounds=${4:-3}
xwatch=$build/bench/xwatch
IDLE=${BENCH_IDLE:-60}
[ -x "$xwatch" ] || { echo "remind_at_ab: $xwatch is missing: build first" >&2; exit 1; }

out=$(mktemp -d /tmp/nimbet-ab.XXXXXX)
desk_state=
cleanup() { [ -z "$desk_state" ] || "$repo/tests/e2e/testdesk.sh" stop "$desk_state" >/dev/null 2>&1 || true; }
trap cleanup EXIT
eval "$("$repo/tests/e2e/testdesk.sh" start --panel bottom --owner $$)"
desk_state=$TESTDESK_STATE
export DBUS_SESSION_BUS_ADDRESS="unix:path=$out/no-session-bus"
unset WAYLAND_DISPLAY SESSION_MANAGER XAUTHORITY XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORM
mkdir -m 700 -p "$out/runtime" "$out/home"
export XDG_RUNTIME_DIR="$out/runtime" HOME="$out/home" XDG_SESSION_TYPE=x11

echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq "$rounds"); do
  for which in A B; do
    program=$a; [ $which = A ] || program=$b
    printf 'settle 3000\ncreate 100 500\nremind 100\nsettle 3000\nidle remind %s\n' "$IDLE" |
      "$xwatch" session --log "$out/$which-$r.log" -- "$program" >"$out/$which-$r.txt"
    echo "round $r $which: $(grep '^idle label=remind' "$out/$which-$r.txt")"
  done
done
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "raw results in $out"
