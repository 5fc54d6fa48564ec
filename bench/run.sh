#!/usr/bin/env bash
# make bench: nimbet-note side by side with the peer note program xpad and with
# the toolkit's floor (bench/floor.cpp), in one run on a private test desktop.
#
#   bench/run.sh BUILD_DIR
#
# Prints the table and writes it to docs/performance.md. Settings (for quick
# trial runs; the figures in the docs use the defaults):
#   BENCH_RUNS=10 starts per program   BENCH_IDLE=60 seconds per idle figure
#   BENCH_NOTES=1000 notes at most     BENCH_TICKS=300 ticks of the 1 s timer
#   BENCH_KEEP=1 keeps the raw results (their folder is printed)
#   BENCH_VALGRIND=0 skips the instruction count (callgrind) of the start
#   BENCH_ONLY=paste runs only the long paste (a trial; writes no docs)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
build=${1:-build}
case $build in /*) ;; *) build="$repo/$build" ;; esac
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
RUNS=${BENCH_RUNS:-10}
IDLE=${BENCH_IDLE:-60}
NOTES=${BENCH_NOTES:-1000}
TICKS=${BENCH_TICKS:-300}

die() { echo "bench: $*" >&2; exit 1; }
say() { echo "bench: $*" >&2; }

note_bin=$build/nimbet-note
floor_bin=$build/bench/nimbet-floor
xwatch=$build/bench/xwatch
skipped_bin=$build/bench/skipped_seconds
for b in "$note_bin" "$floor_bin" "$xwatch" "$skipped_bin" "$build/bench/paste_source"; do
  [ -x "$b" ] || die "$b is missing: build first (make bench builds it)"
done

if ! command -v xpad >/dev/null; then
  say "installing the peer, xpad"
  "$repo/scripts/install-missing.sh" xpad >/dev/null || die "cannot install xpad"
fi

out=$(mktemp -d /tmp/nimbet-bench.XXXXXX)
desk_state=
desk_pids=
desk_display=
skipped_pid=
bus_pid=
spi_pid=
cleanup() {
  local rc=$?
  [ -z "$skipped_pid" ] || kill "$skipped_pid" 2>/dev/null || true
  [ -z "$spi_pid" ] || kill "$spi_pid" 2>/dev/null || true
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  if [ -n "$desk_state" ] && ! "$repo/tests/e2e/testdesk.sh" stop "$desk_state" >/dev/null 2>&1; then
    local pid
    for pid in $desk_pids; do
      # Only what is still the desk's own (the pid was not reused).
      if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -e "$desk_state" -e "Xvfb $desk_display " ||
         tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$desk_display"; then
        kill "$pid" 2>/dev/null
      fi
    done
  fi
  if [ "${BENCH_KEEP:-0}" = 1 ] || [ $rc -ne 0 ]; then
    say "raw results and logs kept in $out"
  else
    rm -rf "$out"
  fi
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
started_at=$(date +%s)

say "starting the test desktop"
eval "$("$repo/tests/e2e/testdesk.sh" start --panel bottom --owner $$)" || die "the test desktop did not start"
desk_state=$TESTDESK_STATE
# Kept in case the desk's folder is removed under us: we then end its daemons.
desk_pids=$(cat "$desk_state"/*.pid 2>/dev/null | tr '\n' ' ')
desk_display=$DISPLAY

# The same surroundings for all three: this display, no session bus (as on the
# test desktop), a home folder of each one's own.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$out/no-session-bus"
unset WAYLAND_DISPLAY SESSION_MANAGER XAUTHORITY XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORM
mkdir -m 700 -p "$out/runtime"
export XDG_RUNTIME_DIR="$out/runtime" XDG_CONFIG_DIRS=/etc/xdg XDG_SESSION_TYPE=x11

# Runs a command with its own HOME under $out/home-NAME.
in_home() {
  local name=$1; shift
  local h="$out/home-$name"
  mkdir -p "$h/.config" "$h/.cache" "$h/.local/share"
  HOME="$h" XDG_CONFIG_HOME="$h/.config" XDG_CACHE_HOME="$h/.cache" XDG_DATA_HOME="$h/.local/share" "$@"
}

# xpad, set up as after a first use: its preferences as xpad writes them and
# one note, so that it starts with that note and its tray icon (and not with
# its first-start help window).
seed_xpad() {
  local d="$out/home-xpad/.config/xpad"
  mkdir -p "$d"
  cat >"$d/default-style" <<'EOF'
decorations 0
height 300
width 300
confirm_destroy 1
edit_lock 0
sticky_on_start 0
tray_enabled 1
tray_click_configuration 1
back rgb(255,238,153)
use_back 1
text rgb(0,0,0)
use_text 1
fontname Sans 9
toolbar 1
auto_hide_toolbar 1
scrollbar 1
buttons New, Delete, Separator, Cut, Copy, Paste, Separator, Undo, Redo, Separator, Find
autostart_wait_systray 1
autostart_delay 0
autostart_new_pad 0
autostart_display_pads 2
hide_from_taskbar 0
hide_from_task_switcher 0
line_numbering 0
EOF
  cat >"$d/info-BENCH1" <<'EOF'
width 300
height 300
x 100
y 100
follow_font 1
follow_color 1
sticky 0
hidden 0
back rgb(255,238,153)
text rgb(0,0,0)
fontname Sans 9
content content-BENCH1
EOF
  echo "Bench note" >"$d/content-BENCH1"
}
seed_xpad

session() {  # result name, home name, command...; the session's commands on stdin
  local name=$1 home=$2; shift 2
  in_home "$home" "$xwatch" session --log "$out/$name.log" -- "$@" >"$out/$name-session.txt" ||
    die "the $name session failed (see $out/$name-session.txt and $out/$name.log)"
}

# A long paste into a note, and a click right after it.
paste_run() {
  local paste_bin=$build/bench/paste_source
  # Each paste goes into a fresh note: the one the click after the last paste made.
  say "long paste: 5 MB in one line, then in lines of 60, then 22 times over a note's text"
  {
    echo "settle 3000"
    echo "create 1 500"
    echo "run '$paste_bin' line 5 >'$out/paste-source.log' 2>&1 & sleep 2"
    echo "paste line"
    echo "settle 3000"
    echo "run '$paste_bin' lines 5 >>'$out/paste-source.log' 2>&1 & sleep 2"
    echo "paste lines"
    echo "settle 2000"
    echo "mem pasted"
    # Pasted over and over a note's text: what the note keeps must not grow.
    echo "run '$paste_bin' line 5 >>'$out/paste-source.log' 2>&1 & sleep 2"
    echo "repaste over 20"
  } | session paste paste "$note_bin"
}
if [ "${BENCH_ONLY:-}" = paste ]; then
  paste_run
  cat "$out/paste-session.txt"
  exit 0
fi

# The 1 s timer runs alongside everything else: that is its "normal load".
say "skipped seconds: $TICKS ticks in the background"
"$skipped_bin" "$TICKS" >"$out/skipped.txt" 2>"$out/skipped.log" &
skipped_pid=$!

programs=(nimbet floor xpad)
declare -A cmd=([nimbet]="$note_bin" [floor]="$floor_bin" [xpad]=xpad)

# Starts, taken in turn so that the machine's changing load falls on all three
# alike: one warm-up run each (not counted), then the counted rounds.
say "start: $RUNS runs of each, in turn"
for p in "${programs[@]}"; do
  in_home "$p" "$xwatch" start --runs 1 --warmup 0 --log "$out/$p.log" -- "${cmd[$p]}" >"$out/$p-warmup.txt" ||
    die "start of $p failed (see $out/$p.log)"
done
for r in $(seq "$RUNS"); do
  for p in "${programs[@]}"; do
    in_home "$p" "$xwatch" start --runs 1 --warmup 0 --log "$out/$p.log" -- "${cmd[$p]}" >>"$out/$p-start.txt" ||
      die "start of $p failed (see $out/$p.log)"
  done
done

# The same starts as users have them on a desktop: on a session bus, then with
# the accessibility bus running on it (announced on the root, as by a desktop
# with assistive technology on); the program and the floor only.
for mode in bus a11y; do
  read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d' ') ||
    die "cannot start a session bus"
  if [ "$mode" = a11y ]; then
    DBUS_SESSION_BUS_ADDRESS=$bus_address /usr/libexec/at-spi-bus-launcher --launch-immediately \
      >"$out/at-spi-bus-launcher.log" 2>&1 &
    spi_pid=$!
    for _ in $(seq 100); do
      xprop -root AT_SPI_BUS 2>/dev/null | grep -q '"unix:' && break
      sleep 0.1
    done
    xprop -root AT_SPI_BUS 2>/dev/null | grep -q '"unix:' || die "the accessibility bus was not announced"
  fi
  say "start ($mode): $RUNS runs of nimbet-note and the floor, in turn"
  for r in $(seq 0 "$RUNS"); do
    for p in nimbet floor; do
      # Round 0 is the warm-up of this bus, not counted.
      file="$out/$p-start-$mode.txt"
      [ "$r" -gt 0 ] || file="$out/$p-warmup-$mode.txt"
      DBUS_SESSION_BUS_ADDRESS=$bus_address in_home "$p" "$xwatch" start --runs 1 --warmup 0 --log "$out/$p-$mode.log" \
        -- "${cmd[$p]}" >>"$file" || die "start of $p ($mode) failed (see $out/$p-$mode.log)"
    done
  done
  [ -z "$spi_pid" ] || { kill "$spi_pid"; wait "$spi_pid" 2>/dev/null || true; spi_pid=; }
  kill "$bus_pid" 2>/dev/null || true
  bus_pid=
  xprop -root -remove AT_SPI_BUS 2>/dev/null || true
done

# The instructions a start runs until its first window is asked for (the
# map request), which the machine's load hardly moves: one start of each
# under callgrind, split where Qt first shows a window.
if [ "${BENCH_VALGRIND:-1}" = 1 ]; then
  command -v valgrind >/dev/null || "$repo/scripts/install-missing.sh" valgrind >/dev/null || die "cannot install valgrind"
  for p in nimbet floor; do
    say "instructions of one start: $p (callgrind)"
    rm -f "$out/$p.cg"*
    printf 'settle 3000\n' | in_home "$p" "$xwatch" session --timeout 120 --log "$out/$p-cg.log" -- \
      valgrind --tool=callgrind --dump-before='QXcbWindow::show*' --callgrind-out-file="$out/$p.cg" "${cmd[$p]}" \
      >"$out/$p-cg.txt" || die "the callgrind start of $p failed (see $out/$p-cg.log)"
    # The first part ends at the first window's map request.
    sed -n 's/^summary: *\([0-9]*\).*/instructions to_map=\1/p' "$out/$p.cg.1" >"$out/$p-instructions.txt"
  done
fi

# The idle figures with no note are taken at rest, 35 s after the start: Qt's
# pixmap cache flushes once, 30 s after the last paint, and is then silent.
for p in floor xpad; do
  say "memory and idle: $p (35 + ${IDLE} s)"
  printf 'settle 3000\nmem start\nsettle 32000\nidle none %s\n' "$IDLE" | session "$p" "$p" "${cmd[$p]}"
done

say "note creation floor: 100 bare windows"
printf 'settle 3000\ncreate 100 500\n' | session floor-create floor "$floor_bin" --create

more=$((NOTES > 100 ? NOTES - 100 : 0))
say "nimbet-note: memory, idle (35 + 3 x ${IDLE} s), 100 notes, Remind At, up to $NOTES notes"
{
  echo "settle 3000"
  echo "mem start"
  echo "settle 32000"
  echo "idle none $IDLE"
  # The timed notes come half a second apart, as a person's clicks would: the
  # desktop (X server, compositor) is then done with the one before.
  echo "create 10 500"
  echo "mem n10"
  echo "create 90 500"
  echo "mem n100"
  echo "settle 3000"
  echo "idle notes $IDLE"
  echo "remind 100"
  echo "settle 3000"
  echo "idle remind $IDLE"
  if [ $more -gt 0 ]; then
    # openbox's smart placement slows down with hundreds of windows (over a
    # second a window by 700): the window manager's cost, not the program's.
    # The bench moves each note itself, so placing under the pointer will do.
    echo "run sed -i 's|<policy>Smart</policy>|<policy>UnderMouse</policy>|' '$desk_state/config/openbox/rc.xml' && openbox --reconfigure"
    echo "settle 500"
    echo "create $more 50"
    echo "settle 3000"
    echo "mem n$NOTES"
  fi
} | session nimbet nimbet "$note_bin"

paste_run

if kill -0 "$skipped_pid" 2>/dev/null; then say "waiting for the skipped-seconds run"; fi
wait "$skipped_pid" || true
skipped_pid=

command="make bench"
[ "$(basename "$build")" = build ] || command="BUILD=$(basename "$build") make bench"
[ "$RUNS$IDLE$NOTES$TICKS" = 10601000300 ] || command="BENCH_RUNS=$RUNS BENCH_IDLE=$IDLE BENCH_NOTES=$NOTES BENCH_TICKS=$TICKS $command"
"$PYTHON" "$here/compare.py" "$out" --doc "$repo/docs/performance.md" --command "$command" \
  --load-start "$load_start" --load-end "$(cut -d' ' -f1-3 /proc/loadavg)" --seconds $(( $(date +%s) - started_at ))
