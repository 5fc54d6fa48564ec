#!/usr/bin/env bash
# The instructions each build of nimbet-note runs to start, show its windows
# and tray icon, rest 4 s and end, counted by valgrind (callgrind's Ir): a
# figure that, unlike the time, hardly moves with the machine's load, for
# telling a change of a percent or two apart on a shared machine.
#
#   bench/ab_instructions.sh BUILD_DIR LABEL=PROGRAM [LABEL=PROGRAM ...]
#
# As bench/ab.sh: the floor (BUILD_DIR/bench/nimbet-floor) is added, each
# round runs every label once, and a label ending in "+held" runs while
# another program holds Ctrl+Alt+N. Settings: AB_ROUNDS=3; AB_BUS=1 gives
# the desk a session bus of its own (make bench runs with none).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
[ $# -ge 2 ] || { echo "usage: bench/ab_instructions.sh BUILD_DIR LABEL=PROGRAM [LABEL=PROGRAM ...]" >&2; exit 2; }
all_args="$*"
build=$1; shift
case $build in /*) ;; *) build="$PWD/$build" ;; esac
ROUNDS=${AB_ROUNDS:-3}
xwatch=$build/bench/xwatch
command -v valgrind >/dev/null || "$repo/scripts/install-missing.sh" valgrind >/dev/null
for b in "$xwatch" "$build/bench/nimbet-floor"; do
  [ -x "$b" ] || { echo "ab_instructions: $b is missing: build first" >&2; exit 1; }
done
labels=(floor)
declare -A prog=([floor]="$build/bench/nimbet-floor")
for arg in "$@"; do
  label=${arg%%=*} program=${arg#*=}
  if [ "$label" = "$arg" ] || [ -z "$label" ] || [ "$label" = floor ] || [ ! -x "$program" ]; then
    echo "ab_instructions: not LABEL=PROGRAM (LABEL not floor): $arg" >&2
    exit 2
  fi
  labels+=("$label")
  prog[$label]=$program
done

out=$(mktemp -d /tmp/nimbet-abi.XXXXXX)
desk_state='' holder_pid='' bus_pid=''
cleanup() {
  [ -z "$holder_pid" ] || kill "$holder_pid" 2>/dev/null || true
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  [ -z "$desk_state" ] || "$repo/tests/e2e/testdesk.sh" stop "$desk_state" >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
eval "$("$repo/tests/e2e/testdesk.sh" start --panel bottom --owner $$)"
desk_state=$TESTDESK_STATE
unset WAYLAND_DISPLAY SESSION_MANAGER XAUTHORITY XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORM
mkdir -p "$out/runtime" "$out/home" && chmod 700 "$out/runtime"
export XDG_RUNTIME_DIR="$out/runtime" HOME="$out/home" XDG_SESSION_TYPE=x11
export DBUS_SESSION_BUS_ADDRESS="unix:path=$out/no-session-bus"
if [ "${AB_BUS:-0}" = 1 ]; then
  read -r DBUS_SESSION_BUS_ADDRESS bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d' ')
  export DBUS_SESSION_BUS_ADDRESS
fi

hold_key() {
  PYTHONPATH="$repo/tests/e2e" /usr/bin/python3 -m harness.key_holder ctrl+alt+n >"$out/holder.txt" 2>&1 &
  holder_pid=$!
  local _
  for _ in $(seq 100); do
    grep -qx held "$out/holder.txt" && return 0
    sleep 0.1
  done
  echo "ab_instructions: the key holder did not take the key" >&2
  exit 1
}

for r in $(seq "$ROUNDS"); do
  for label in "${labels[@]}"; do
    case $label in *+held) hold_key ;; esac
    # Under valgrind a start takes seconds: the session waits up to two minutes.
    printf 'settle 4000\n' | "$xwatch" session --timeout 120 --log "$out/$label.log" -- \
      valgrind --tool=callgrind --callgrind-out-file="$out/$label-$r.cg" "${prog[$label]}" >"$out/$label-$r.txt"
    if [ -n "$holder_pid" ]; then kill "$holder_pid"; wait "$holder_pid" 2>/dev/null || true; holder_pid=; fi
  done
  echo "ab_instructions: round $r of $ROUNDS done" >&2
done

echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "- Command: \`AB_ROUNDS=$ROUNDS AB_BUS=${AB_BUS:-0} bench/ab_instructions.sh $all_args\`"
echo "- Load average at start / end: $load_start / $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Build | instructions, millions (median of $ROUNDS) | ÷ ${labels[1]} | runs |"
echo "|---|---:|---:|---|"
/usr/bin/python3 - "$out" "$ROUNDS" "${labels[@]}" <<'EOF'
import statistics
import sys

out, rounds, labels = sys.argv[1], int(sys.argv[2]), sys.argv[3:]


def counts(label):
    got = []
    for r in range(1, rounds + 1):
        try:
            with open("%s/%s-%d.cg" % (out, label, r)) as f:
                got += [int(line.split()[1]) for line in f if line.startswith("summary:")]
        except FileNotFoundError:
            pass
    return got


base = statistics.median(counts(labels[1]) or [0])
for label in labels:
    c = counts(label)
    m = statistics.median(c) if c else None
    print("| %s | %s | %s | %s |" % (
        label, "—" if m is None else "%.1f" % (m / 1e6), "—" if not (m and base) else "%.3f" % (m / base),
        ", ".join("%.1f" % (x / 1e6) for x in c)))
EOF
echo
echo "raw results in $out" >&2
