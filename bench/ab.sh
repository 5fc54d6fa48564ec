#!/usr/bin/env bash
# The start, memory and note-creation figures of several builds of
# nimbet-note, taken in turn on one private test desktop with the toolkit's
# floor in every round, so that the machine's changing load falls on all of
# them alike: for finding which commit changed a figure.
#
#   bench/ab.sh BUILD_DIR LABEL=PROGRAM [LABEL=PROGRAM ...]
#
# BUILD_DIR holds bench/xwatch and bench/nimbet-floor; each PROGRAM is a
# nimbet-note binary (say, of a commit built from `git archive` into /tmp).
# Each round starts every program once (the order turned by one each round),
# then in one session per program takes its memory 3 s after the start and
# times AB_NOTES note creations, half a second apart. Prints a table of
# medians, each beside the floor of the same rounds (bench/ab_table.py). A
# label ending in "+held" runs while another program holds Ctrl+Alt+N (the
# end-to-end tests' key holder), as when a second start finds the key taken.
# Settings:
#   AB_ROUNDS=8   rounds          AB_NOTES=10  notes created per round (0: none)
#   AB_DOC=FILE   also writes the table, with date, machine and load, to FILE
#   AB_TITLE=...  the heading of that file
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
[ $# -ge 2 ] || { echo "usage: bench/ab.sh BUILD_DIR LABEL=PROGRAM [LABEL=PROGRAM ...]" >&2; exit 2; }
all_args="$*"
build=$1; shift
case $build in /*) ;; *) build="$PWD/$build" ;; esac
ROUNDS=${AB_ROUNDS:-8}
NOTES=${AB_NOTES:-10}
xwatch=$build/bench/xwatch
floor=$build/bench/nimbet-floor
for b in "$xwatch" "$floor"; do
  [ -x "$b" ] || { echo "ab: $b is missing: build first" >&2; exit 1; }
done

labels=(floor)
declare -A prog=([floor]="$floor")
for arg in "$@"; do
  label=${arg%%=*} program=${arg#*=}
  if [ "$label" = "$arg" ] || [ -z "$label" ] || [ "$label" = floor ]; then
    echo "ab: not LABEL=PROGRAM (LABEL not floor): $arg" >&2
    exit 2
  fi
  [ -x "$program" ] || { echo "ab: $program is not a program" >&2; exit 1; }
  labels+=("$label")
  prog[$label]=$program
done

out=$(mktemp -d /tmp/nimbet-ab.XXXXXX)
desk_state=
cleanup() { [ -z "$desk_state" ] || "$repo/tests/e2e/testdesk.sh" stop "$desk_state" >/dev/null 2>&1 || true; }
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
started_at=$(date +%s)
eval "$("$repo/tests/e2e/testdesk.sh" start --panel bottom --owner $$)"
desk_state=$TESTDESK_STATE
# The surroundings of make bench: no session bus, a home of each one's own.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$out/no-session-bus"
unset WAYLAND_DISPLAY SESSION_MANAGER XAUTHORITY XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORM
mkdir -p "$out/runtime" && chmod 700 "$out/runtime"
export XDG_RUNTIME_DIR="$out/runtime" XDG_CONFIG_DIRS=/etc/xdg XDG_SESSION_TYPE=x11

in_home() {
  local h="$out/home-$1"; shift
  mkdir -p "$h/.config" "$h/.cache" "$h/.local/share"
  HOME="$h" XDG_CONFIG_HOME="$h/.config" XDG_CACHE_HOME="$h/.cache" XDG_DATA_HOME="$h/.local/share" "$@"
}

holder_pid=
hold_key() {
  : >"$out/holder.txt"
  PYTHONPATH="$repo/tests/e2e" /usr/bin/python3 -m harness.key_holder ctrl+alt+n >"$out/holder.txt" 2>&1 &
  holder_pid=$!
  local _
  for _ in $(seq 100); do
    grep -qx held "$out/holder.txt" && return 0
    kill -0 "$holder_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "ab: the key holder did not take the key (see $out/holder.txt)" >&2
  exit 1
}
release_key() {
  [ -z "$holder_pid" ] || { kill "$holder_pid" 2>/dev/null; wait "$holder_pid" 2>/dev/null || true; }
  holder_pid=
}
trap 'release_key; cleanup' EXIT

n=${#labels[@]}
for r in $(seq "$ROUNDS"); do
  for i in $(seq 0 $((n - 1))); do
    label=${labels[$(((i + r) % n))]}
    case $label in *+held) hold_key ;; esac
    in_home "$label" "$xwatch" start --runs 1 --warmup 0 --log "$out/$label.log" -- "${prog[$label]}" \
      >>"$out/$label-start.txt" || { echo "ab: start of $label failed (see $out)" >&2; exit 1; }
    printf 'settle 3000\nmem start\n' |
      in_home "$label" "$xwatch" session --log "$out/$label.log" -- "${prog[$label]}" >>"$out/$label-session.txt"
    if [ "$NOTES" -gt 0 ]; then
      args=(); [ "$label" != floor ] || args=(--create)
      printf 'settle 2000\ncreate %s 500\n' "$NOTES" |
        in_home "$label" "$xwatch" session --log "$out/$label.log" -- "${prog[$label]}" "${args[@]}" \
        >>"$out/$label-create.txt"
    fi
    release_key
  done
  echo "ab: round $r of $ROUNDS done, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
done

table_args=(--load-start "$load_start" --load-end "$(cut -d' ' -f1-3 /proc/loadavg)"
  --seconds $(($(date +%s) - started_at)) --command "AB_ROUNDS=$ROUNDS AB_NOTES=$NOTES bench/ab.sh $all_args")
[ -z "${AB_DOC:-}" ] || table_args+=(--doc "$AB_DOC" --title "${AB_TITLE:-A/B}")
/usr/bin/python3 "$here/ab_table.py" "$out" "${labels[@]}" "${table_args[@]}"
echo "ab: raw results in $out" >&2
