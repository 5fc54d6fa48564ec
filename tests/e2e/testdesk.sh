#!/usr/bin/env bash
# A private X desktop for end-to-end tests: Xvfb, openbox, a tint2 panel and
# the picom compositor, on a display number of its own.
#
#   testdesk.sh start [--panel bottom|right|top|none] [--no-compositor] [--owner PID]
#       prints "export DISPLAY=:N", "export TESTDESK_STATE=DIR" and
#       "export TESTDESK_PANEL=..." for eval, once the window manager, the
#       compositor, the panel's strut and tray are in place and drawn.
#       With --owner, the desk stops by itself when that process is gone
#       (a test killed with SIGKILL leaves nothing behind).
#   testdesk.sh stop DIR [--keep]          ends all of it; --keep keeps DIR's logs
#   testdesk.sh stop-panel|start-panel|restart-panel DIR
#
# Panels: bottom and top 30 px high, right 40 px wide, none: no tint2.
# The root is #808080; every daemon gets HOME and XDG dirs inside DIR.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
self="$here/$(basename "${BASH_SOURCE[0]}")"
desk_py="$here/desk.py"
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

desk_env() {
  export DISPLAY=":$disp" HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_CACHE_HOME="$state/cache" \
    XDG_DATA_HOME="$state/data" XDG_CONFIG_DIRS=/etc/xdg XDG_SESSION_TYPE=x11 \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$state/no-session-bus"
  unset WAYLAND_DISPLAY SESSION_MANAGER XAUTHORITY XDG_CURRENT_DESKTOP DESKTOP_SESSION XDG_RUNTIME_DIR
}

load_state() {
  state=${1:-}
  [ -n "$state" ] && [ -f "$state/display" ] && [ ! -f "$state/stopped" ] || die "no running desk in '${state}'"
  disp=$(cat "$state/display")
  panel=$(cat "$state/panel")
  desk_env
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

wait_cond() { "$PYTHON" "$desk_py" wait "$@" "$WAIT" 2>>"$state/wait.log"; }

write_tint2rc() {
  local pos size
  case $panel in
    bottom) pos="bottom center horizontal"; size="100% 30" ;;
    top)    pos="top center horizontal";    size="100% 30" ;;
    right)  pos="center right vertical";    size="100% 40" ;;
  esac
  mkdir -p "$state/config/tint2"
  # The distribution's default panel (task list, tray, clock), moved; its
  # launcher is left out: it only looks for browsers that are not there.
  sed -e "s/^panel_position *=.*/panel_position = $pos/" \
      -e "s/^panel_size *=.*/panel_size = $size/" \
      -e "s/^panel_items *=.*/panel_items = TSC/" \
      -e "s/^strut_policy *=.*/strut_policy = follow_size/" \
      -e "s/^autohide *=.*/autohide = 0/" \
      /etc/xdg/tint2/tint2rc >"$state/config/tint2/tint2rc"
}

start_panel() {
  [ "$panel" = none ] && return 0
  [ -f "$state/config/tint2/tint2rc" ] || write_tint2rc
  spawn tint2 tint2 -c "$state/config/tint2/tint2rc"
}

wait_panel() {
  [ "$panel" = none ] && return 0
  wait_cond panel "$panel"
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
  panel=bottom
  local compositor=1 owner=
  while [ $# -gt 0 ]; do
    case $1 in
      --panel) panel=${2:-}; shift 2 ;;
      --panel=*) panel=${1#--panel=}; shift ;;
      --no-compositor) compositor=0; shift ;;
      --owner) owner=${2:-}; shift 2 ;;
      *) die "unknown option: $1" ;;
    esac
  done
  case $panel in bottom|right|top|none) ;; *) die "--panel must be bottom, right, top or none" ;; esac
  for tool in Xvfb openbox xdotool xprop xwininfo import; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
  done
  [ "$panel" = none ] || command -v tint2 >/dev/null || die "tint2 is not installed"
  [ $compositor -eq 0 ] || command -v picom >/dev/null || die "picom is not installed"

  state=$(mktemp -d /tmp/testdesk.XXXXXX) || die "cannot make a state dir"
  echo "$panel" >"$state/panel"
  # Ends the desk when this start is killed half-way or, with --owner, when
  # the owner is gone however it ended (even by SIGKILL).
  spawn watchdog "$self" watch "$state" "$$" "$owner"
  local tries=0
  while :; do
    claim_display || { rm -rf "$state"; die "no free display number"; }
    spawn xvfb Xvfb ":$disp" -screen 0 1024x768x24 -dpi 96 +extension Composite -nolisten tcp -noreset
    local xpid i
    xpid=$(pid_of xvfb)
    echo "$xpid" >"/tmp/.testdesk-$disp.claim/pid"
    for i in $(seq 200); do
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
  mkdir -p "$state/config/openbox" "$state/cache" "$state/data"

  "$PYTHON" "$desk_py" setroot '#808080' 2>>"$state/wait.log" || fail_start "cannot set the root background"

  cp /etc/xdg/openbox/rc.xml "$state/config/openbox/rc.xml" 2>/dev/null
  if [ -s "$state/config/openbox/rc.xml" ]; then
    spawn openbox openbox --sm-disable --config-file "$state/config/openbox/rc.xml"
  else
    spawn openbox openbox --sm-disable
  fi
  wait_cond wm || fail_start "openbox did not set _NET_SUPPORTING_WM_CHECK"

  if [ $compositor -eq 1 ]; then
    # No configuration: no shadows, no fading, nothing but what is asked.
    spawn picom picom --backend xrender --config /dev/null
    # Before the panel: tint2 re-creates its panel when a compositor turns up.
    wait_cond cm || fail_start "picom did not claim _NET_WM_CM_S0"
  fi
  start_panel
  wait_panel || fail_start "tint2's panel, strut or tray did not appear"
  wait_cond drawn "$panel" || fail_start "the desktop and panel were not drawn"

  touch "$state/started"
  printf 'export DISPLAY=%q\nexport TESTDESK_STATE=%q\nexport TESTDESK_PANEL=%q\n' ":$disp" "$state" "$panel"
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
  kill_daemons picom tint2 openbox
  kill_daemons xvfb
  if [ -n "$disp" ]; then
    # Xvfb removes these when it ends; after a SIGKILL, only if they are ours.
    lock=$(tr -d ' \n' <"/tmp/.X$disp-lock" 2>/dev/null)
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
  kill_daemons tint2
  wait_cond nopanel || die "the panel's strut or tray outlived tint2"
}

cmd_start_panel() {
  load_state "${1:-}"
  [ "$panel" = none ] && die "this desk has no panel"
  alive "$(pid_of tint2)" && return 0
  start_panel
  wait_panel || die "tint2's panel, strut or tray did not come back"
  wait_cond drawn "$panel" || die "tint2's panel was not drawn again"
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
