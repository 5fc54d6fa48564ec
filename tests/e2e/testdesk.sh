#!/usr/bin/env bash
# A private desktop for end-to-end tests on a display number of its own: Xvfb
# with the root in #808080 and, by kind (desks/KIND.sh):
#   openbox  openbox, the picom compositor and a tint2 panel (task list, XEmbed tray)
#   bare     openbox and picom, no panel and no tray
#   xfce     xfwm4 with its compositor and xfce4-panel (task list, a tray for
#            status-notifier items and XEmbed icons) on the desk's own session bus
#   dual     two screens that change at run time (Xorg's dummy driver, xrandr):
#            openbox, picom and tint2 on the primary
#
#   testdesk.sh start [--kind KIND] [--panel bottom|right|top|none] [--no-compositor] [--owner PID]
#                     [--screens 2]
#       prints "export DISPLAY=:N", "export TESTDESK_STATE=DIR", "export
#       TESTDESK_KIND=...", "export TESTDESK_PANEL=..." and, on a desk with a
#       bus, "export DBUS_SESSION_BUS_ADDRESS=..." for eval, once the window
#       manager, the compositor, the panel's strut and tray are in place and drawn.
#       With --owner, the desk stops by itself when that process is gone
#       (a test killed with SIGKILL leaves nothing behind). With --screens 2
#       the desk runs on two screens that change at run time (desks/two_screens.sh).
#   testdesk.sh stop DIR [--keep]          ends all of it; --keep keeps DIR's logs
#   testdesk.sh stop-panel|start-panel|restart-panel DIR
#
# Panels: bottom and top 30 px high, right 40 px wide, none: no panel; a kind
# offers some of them, the first is its default. Every daemon gets HOME and
# XDG dirs inside DIR; without a bus of the desk's own, the session bus
# address leads nowhere, so that nothing reaches the developer's desktop.
#
# A kind is one file, desks/KIND.sh, sourced here. It sets kind_panels (the
# panels it offers) and kind_daemons (the names it spawns, stopped in that
# order), kind_bus=1 when it needs a session bus, and defines kind_tools
# (programs it needs), kind_start (window manager, compositor, panel; waits
# until each is ready), kind_start_panel and kind_stop_panel; kind_screens=2
# puts it on two screens always, and $screens tells it how many it has. It has
# spawn, kill_daemons, wait_cond, desk_ready, start_bus, wait_bus_name and fail_start.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
self="$here/$(basename "${BASH_SOURCE[0]}")"
PYTHON=${PYTHON:-/usr/bin/python3}
[ -x "$PYTHON" ] || PYTHON=python3
WAIT=${TESTDESK_TIMEOUT:-15}

die() { echo "testdesk: $*" >&2; exit 1; }

alive() {  # pid is running (a zombie counts as gone); builtins only
  local line st
  [ -n "${1:-}" ] || return 1
  read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  st=${line##*) }
  st=${st%% *}
  [ -n "$st" ] && [ "$st" != Z ] && [ "$st" != X ]
}

# Start a daemon in a session (and so process group) of its own; its pid goes
# to DIR/NAME.pid, its output to DIR/NAME.log.
spawn() {
  local name=$1; shift
  setsid "$@" </dev/null >"$state/$name.log" 2>&1 &
  echo $! >"$state/$name.pid"
}

pid_of() { cat "$state/$1.pid" 2>/dev/null; }

# TERM the groups of the named daemons, wait, then KILL what is left.
kill_daemons() {
  local name pid pids=() i
  for name in "$@"; do
    pid=$(pid_of "$name") || continue
    [ -n "$pid" ] || continue
    pids+=("$pid")
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null
  done
  for i in $(seq 60); do
    local left=0
    for pid in "${pids[@]}"; do alive "$pid" && left=1; done
    [ $left -eq 0 ] && break
    sleep 0.05
  done
  for pid in "${pids[@]}"; do
    if alive "$pid"; then
      kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null
    fi
  done
  for name in "$@"; do rm -f "$state/$name.pid"; done
}

# Before any daemon (and before the bus, which hands its environment to the
# services it starts): HOME and the XDG dirs inside the state dir.
desk_env() {
  export DISPLAY=":$disp" HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_CACHE_HOME="$state/cache" \
    XDG_DATA_HOME="$state/data" XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share \
    XDG_RUNTIME_DIR="$state/runtime" XDG_SESSION_TYPE=x11 \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$state/no-session-bus"
  [ -s "$state/bus-address" ] && DBUS_SESSION_BUS_ADDRESS=$(cat "$state/bus-address")
  unset WAYLAND_DISPLAY SESSION_MANAGER XAUTHORITY XDG_CURRENT_DESKTOP DESKTOP_SESSION
  mkdir -p "$state/config" "$state/cache" "$state/data"
  mkdir -p -m 700 "$state/runtime"
}

# The kind's file: its kind_* settings and functions.
load_kind() {
  kind_bus=0
  [ -f "$here/desks/$kind.sh" ] || die "no desk kind '$kind' (desks/*.sh)"
  # shellcheck source=/dev/null
  . "$here/desks/$kind.sh"
}

# A session bus of the desk's own, on a socket in the state dir; the
# services it starts (xfconfd...) live in its process group and end with it.
start_bus() {
  local i address="unix:path=$state/bus"
  spawn bus dbus-daemon --session --nofork --nopidfile --address="$address"
  for i in $(seq 200); do
    [ -S "$state/bus" ] && break
    alive "$(pid_of bus)" || return 1
    sleep 0.025
  done
  [ -S "$state/bus" ] || return 1
  echo "$address" >"$state/bus-address"
  export DBUS_SESSION_BUS_ADDRESS=$address
}

# Wait until a name is owned on the desk's bus.
wait_bus_name() {
  local i
  for i in $(seq $((WAIT * 20))); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q "boolean true" && return 0
    sleep 0.05
  done
  echo "no owner of $1 on the bus" >>"$state/wait.log"
  return 1
}

load_state() {
  state=${1:-}
  [ -n "$state" ] && [ -f "$state/display" ] && [ ! -f "$state/stopped" ] || die "no running desk in '${state}'"
  disp=$(cat "$state/display")
  panel=$(cat "$state/panel")
  kind=$(cat "$state/kind" 2>/dev/null || echo openbox)
  compositor=$(cat "$state/compositor" 2>/dev/null || echo 1)
  screens=$(cat "$state/screens" 2>/dev/null || echo 1)
  desk_env
  load_kind
}

fail_start() {
  echo "testdesk: $*" >&2
  local f
  for f in "$state"/*.log; do
    [ -s "$f" ] && { echo "--- $(basename "$f"):" >&2; tail -n 15 "$f" >&2; }
  done
  "$self" stop "$state" >/dev/null 2>&1
  exit 1
}

desk_ready() { PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}" "$PYTHON" -m harness.desk_ready "$@"; }
wait_cond() { TESTDESK_SCREENS=${screens:-1} desk_ready --kind "$kind" wait "$@" "$WAIT" 2>>"$state/wait.log"; }

# kwin_x11, for the kinds that run it: it takes half a minute to come up on
# Xvfb, and draws opacity only while it really composites, which O2 (OpenGL
# 2) does here.
start_kwin() {
  if [ "$compositor" -eq 1 ]; then
    KWIN_COMPOSE=O2 spawn kwin kwin_x11
  else
    KWIN_COMPOSE=N spawn kwin kwin_x11
  fi
  WAIT=90 wait_cond wm || fail_start "kwin_x11 did not set _NET_SUPPORTING_WM_CHECK"
  if [ "$compositor" -eq 1 ]; then
    WAIT=60 wait_cond cm || fail_start "kwin_x11 did not claim _NET_WM_CM_S0"
  fi
}

# A display number nobody uses: no socket, no server lock, and our own claim
# (mkdir is atomic) so that two desks starting at once never pick the same.
# Sets disp and writes it to the state at once, so that a stop finds the claim.
claim_display() {
  local n start c
  start=$(( 40 + ($$ % 150) ))
  for c in $(seq 0 199); do
    n=$(( 40 + (start - 40 + c) % 200 ))
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    [ -e "/tmp/.X$n-lock" ] && continue
    if ! mkdir "/tmp/.testdesk-$n.claim" 2>/dev/null; then
      # A claim whose desk died without stopping is taken over after a minute.
      local owner
      owner=$(cat "/tmp/.testdesk-$n.claim/pid" 2>/dev/null)
      if [ -n "$(find "/tmp/.testdesk-$n.claim" -maxdepth 0 -mmin +1 2>/dev/null)" ] && ! alive "$owner"; then
        rm -rf "/tmp/.testdesk-$n.claim"
      fi
      continue
    fi
    echo $$ >"/tmp/.testdesk-$n.claim/pid"
    echo "$n" >"$state/display"
    disp=$n
    return 0
  done
  return 1
}

cmd_start() {
  kind=openbox panel= compositor=1 screens=1
  local owner=
  while [ $# -gt 0 ]; do
    case $1 in
      --kind) kind=${2:-}; shift 2 ;;
      --kind=*) kind=${1#--kind=}; shift ;;
      --panel) panel=${2:-}; shift 2 ;;
      --panel=*) panel=${1#--panel=}; shift ;;
      --no-compositor) compositor=0; shift ;;
      --owner) owner=${2:-}; shift 2 ;;
      --screens) screens=${2:-}; shift 2 ;;
      *) die "unknown option: $1" ;;
    esac
  done
  load_kind
  [ "${kind_screens:-1}" = 2 ] && screens=2
  case $screens in 1) ;; 2) . "$here/desks/two_screens.sh" ;; *) die "--screens 1 or 2, not '$screens'" ;; esac
  [ -n "$panel" ] || panel=${kind_panels%% *}
  case " $kind_panels " in *" $panel "*) ;; *) die "the $kind desk offers --panel $kind_panels, not '$panel'" ;; esac
  local two=
  [ "$screens" = 2 ] && two="Xorg xrandr"
  for tool in Xvfb xdotool xprop xwininfo import $two $(kind_tools); do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
  done

  state=$(mktemp -d /tmp/testdesk.XXXXXX) || die "cannot make a state dir"
  echo "$panel" >"$state/panel"
  echo "$kind" >"$state/kind"
  echo "$compositor" >"$state/compositor"
  echo "$screens" >"$state/screens"
  # Ends the desk when this start is killed half-way or, with --owner, when
  # the owner is gone however it ended (even by SIGKILL).
  spawn watchdog "$self" watch "$state" "$$" "$owner"
  local tries=0
  while :; do
    claim_display || { rm -rf "$state"; die "no free display number"; }
    local server
    if [ "$screens" = 2 ]; then
      read -r -a server <<<"$(two_screens_server)"
    else
      server=(Xvfb ":$disp" -screen 0 1024x768x24 -dpi 96 +extension Composite -nolisten tcp -noreset)
    fi
    spawn xvfb "${server[@]}"
    local xpid i
    xpid=$(pid_of xvfb)
    echo "$xpid" >"/tmp/.testdesk-$disp.claim/pid"
    for i in $(seq $((WAIT * 40))); do
      [ -S "/tmp/.X11-unix/X$disp" ] && break
      alive "$xpid" || break
      sleep 0.025
    done
    if [ -S "/tmp/.X11-unix/X$disp" ] && alive "$xpid"; then break; fi
    # Lost a race for the number to a server that does not use our claims.
    kill -KILL "$xpid" 2>/dev/null
    rm -rf "/tmp/.testdesk-$disp.claim"
    tries=$((tries + 1))
    [ $tries -lt 5 ] || { cat "$state/xvfb.log" >&2; rm -rf "$state"; die "Xvfb does not start"; }
  done
  desk_env

  desk_ready setroot '#808080' 2>>"$state/wait.log" || fail_start "cannot set the root background"
  if [ "$screens" = 2 ]; then two_screens_layout || fail_start "xrandr could not lay out the two screens"; fi
  kind_start
  wait_cond drawn "$panel" || fail_start "the desktop and panel were not drawn"

  touch "$state/started"
  printf 'export DISPLAY=%q\nexport TESTDESK_STATE=%q\nexport TESTDESK_KIND=%q\nexport TESTDESK_PANEL=%q\n' \
    ":$disp" "$state" "$kind" "$panel"
  [ "$kind_bus" = 1 ] && printf 'export DBUS_SESSION_BUS_ADDRESS=%q\n' "$DBUS_SESSION_BUS_ADDRESS"
  return 0
}

cmd_watch() {
  local starter=$2 owner=${3:-}
  state=$1
  local why=
  while [ -d "$state" ] && [ ! -f "$state/stopped" ]; do
    if [ -n "$owner" ] && ! alive "$owner"; then why="owner $owner gone"; break; fi
    if [ ! -f "$state/started" ] && ! alive "$starter"; then why="start $starter gone"; break; fi
    sleep 0.5
  done
  if [ -d "$state" ] && [ ! -f "$state/stopped" ]; then
    echo "watchdog: $why, stopping the desk" >&2
    exec "$self" stop "$state" --from-watchdog
  fi
  return 0
}

cmd_stop() {
  local keep=0 from_watchdog=0 arg dir=
  for arg in "$@"; do
    case $arg in
      --keep) keep=1 ;;
      --from-watchdog) from_watchdog=1 ;;
      *) dir=$arg ;;
    esac
  done
  state=$dir
  [ -n "$state" ] && [ -f "$state/panel" ] || die "no desk state in '${state}'"
  [ -f "$state/stopped" ] && return 0
  disp=$(cat "$state/display" 2>/dev/null)
  local xpid lock
  xpid=$(pid_of xvfb)
  [ $from_watchdog -eq 1 ] || kill_daemons watchdog
  kind=$(cat "$state/kind" 2>/dev/null || echo openbox)
  kind_daemons=
  [ -f "$here/desks/$kind.sh" ] && load_kind
  # The kind's daemons in its order, then whatever else was spawned, then the server.
  local f rest=()
  kill_daemons $kind_daemons
  for f in "$state"/*.pid; do
    [ -e "$f" ] || continue
    f=$(basename "$f" .pid)
    [ "$f" = xvfb ] || [ "$f" = watchdog ] || rest+=("$f")
  done
  [ ${#rest[@]} -eq 0 ] || kill_daemons "${rest[@]}"
  kill_daemons xvfb
  if [ -n "$disp" ]; then
    # Xvfb removes these when it ends; after a SIGKILL, only if they are ours.
    lock=$(tr -d ' \n' 2>/dev/null <"/tmp/.X$disp-lock")  # 2> before <, so a lock already removed prints nothing
    if [ -n "$xpid" ] && [ "$lock" = "$xpid" ]; then
      rm -f "/tmp/.X11-unix/X$disp" "/tmp/.X$disp-lock"
    fi
    rm -rf "/tmp/.testdesk-$disp.claim"
  fi
  touch "$state/stopped"
  [ $keep -eq 1 ] || rm -rf "$state"
  return 0
}

cmd_stop_panel() {
  load_state "${1:-}"
  [ "$panel" = none ] && die "this desk has no panel"
  kind_stop_panel
  wait_cond nopanel || die "the panel's strut or tray outlived the panel"
}

cmd_start_panel() {
  load_state "${1:-}"
  [ "$panel" = none ] && die "this desk has no panel"
  kind_start_panel || die "the panel, its strut or tray did not come back"
  wait_cond drawn "$panel" || die "the panel was not drawn again"
}

case ${1:-} in
  start) shift; cmd_start "$@" ;;
  stop) shift; cmd_stop "$@" ;;
  watch) shift; cmd_watch "$@" ;;
  stop-panel) shift; cmd_stop_panel "$@" ;;
  start-panel) shift; cmd_start_panel "$@" ;;
  restart-panel) shift; cmd_stop_panel "$@" && cmd_start_panel "$@" ;;
  *) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
esac
