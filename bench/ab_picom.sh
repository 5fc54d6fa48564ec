#!/usr/bin/env bash
# Note creation on the openbox test desk with picom's damage tracking and
# with --no-use-damage (the whole screen repainted at each change), in turn on
# one desk, for nimbet-note and the floor's empty window alike.
#
#   bench/ab_picom.sh BUILD_DIR [ROUNDS] [NOTES]      (6 rounds of 20 notes)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
build=${1:?usage: bench/ab_picom.sh BUILD_DIR [ROUNDS] [NOTES]}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
rounds=${2:-6} notes=${3:-20}
out=$(mktemp -d /tmp/nimbet-picom-ab.XXXXXX)
desk_state=
cleanup() { [ -z "$desk_state" ] || "$repo/tests/e2e/testdesk.sh" stop "$desk_state" >/dev/null 2>&1 || true; }
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
eval "$("$repo/tests/e2e/testdesk.sh" start --panel bottom --owner $$)"
desk_state=$TESTDESK_STATE
export DBUS_SESSION_BUS_ADDRESS="unix:path=$out/no-session-bus"
unset WAYLAND_DISPLAY SESSION_MANAGER XAUTHORITY XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORM
mkdir -p "$out/runtime" "$out/home" && chmod 700 "$out/runtime"
export XDG_RUNTIME_DIR="$out/runtime" HOME="$out/home" XDG_SESSION_TYPE=x11

# The desk's picom replaced by one with these options; the desk still ends it.
picom_with() {
  local pid
  pid=$(cat "$desk_state/picom.pid")
  kill -TERM -- "-$pid" 2>/dev/null || kill "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  setsid picom --backend xrender --config /dev/null "$@" </dev/null >>"$desk_state/picom.log" 2>&1 &
  echo $! >"$desk_state/picom.pid"
  PYTHONPATH="$repo/tests/e2e" /usr/bin/python3 -m harness.desk_ready --kind openbox wait cm 20
}

# CPU time of a process so far, in ms (its utime and stime, in clock ticks).
tick_ms=$((1000 / $(getconf CLK_TCK)))
cpu_ms() { awk -v t="$tick_ms" '{ sub(/^.*\) /, ""); print ($12 + $13) * t }' "/proc/$1/stat"; }

# One session, and the CPU that picom and the X server spent during it.
timed_session() {  # name variant program args...
  local name=$1 v=$2; shift 2
  local picom xvfb p0 x0
  picom=$(cat "$desk_state/picom.pid") xvfb=$(cat "$desk_state/xvfb.pid")
  p0=$(cpu_ms "$picom") x0=$(cpu_ms "$xvfb")
  printf 'settle 2000\ncreate %s 500\n' "$notes" | "$build/bench/xwatch" session -- "$@" >>"$out/$name-$v.txt"
  echo "$(($(cpu_ms "$picom") - p0)) $(($(cpu_ms "$xvfb") - x0))" >>"$out/$name-$v-cpu.txt"
}

echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC'); picom $(picom --version 2>/dev/null | head -n 1)"
echo "- Command: \`bench/ab_picom.sh $build $rounds $notes\`"
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
for r in $(seq "$rounds"); do
  for v in damage full; do
    if [ $v = damage ]; then picom_with; else picom_with --no-use-damage; fi
    timed_session floor $v "$build/bench/nimbet-floor" --create
    timed_session nimbet $v "$build/nimbet-note"
  done
  echo "round $r of $rounds done, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
done
echo "- Load average at start / end: $load_start / $(cut -d' ' -f1-3 /proc/loadavg)"
echo
/usr/bin/python3 - "$out" <<'PY'
import os
import statistics
import sys

out = sys.argv[1]


def rounds(path):
    """The median note of each session (one a round)."""
    got, cur = [], []
    with open(path) as f:
        for line in f:
            if line.startswith("session-start") and cur:
                got.append(statistics.median(cur))
                cur = []
            elif line.startswith("note "):
                cur.append(float(dict(kv.split("=", 1) for kv in line.split()[1:])["ms"]))
    return got + ([statistics.median(cur)] if cur else [])


def cpu(path, column):
    """picom's (0) or the X server's (1) CPU ms of each session."""
    with open(path) as f:
        return [float(line.split()[column]) for line in f if line.strip()]


print("| Program | damage tracking, ms | --no-use-damage, ms | ratio | picom CPU, ms a session | "
      "X server CPU, ms a session |")
print("|---|---:|---:|---:|---|---|")
for p, name in (("floor", "floor (empty window)"), ("nimbet", "nimbet-note")):
    d = rounds(os.path.join(out, p + "-damage.txt"))
    f = rounds(os.path.join(out, p + "-full.txt"))
    cells = []
    for column in (0, 1):
        a = statistics.median(cpu(os.path.join(out, p + "-damage-cpu.txt"), column))
        b = statistics.median(cpu(os.path.join(out, p + "-full-cpu.txt"), column))
        cells.append("%.0f → %.0f" % (a, b))
    print("| %s | %.1f | %.1f | %.2f | %s |" % (name, statistics.median(d), statistics.median(f),
                                              statistics.median([b / a for a, b in zip(d, f)]), " | ".join(cells)))
print("\nMedian note creation of each round's session, then the median of the rounds; the ratio is the median")
print("of the rounds' ratios. CPU: medians of the sessions, with damage tracking → without.")
PY
echo "raw results in $out" >&2
