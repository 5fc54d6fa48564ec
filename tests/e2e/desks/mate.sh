# The mate desk: marco with its compositor and mate-panel in its default
# layout (a top panel with the menu bar, the notification area and the
# clock; a bottom one with the window list), on a session bus of the desk's
# own; settings in memory, so that every start is a first one. marco's
# compositor paints no root: a #808080 desktop window stands in for caja's.
# Only for make desktops. Sourced by testdesk.sh.

kind_panels="bottom"
kind_daemons="panel marco bus"
kind_bus=1

kind_tools() {
  echo marco mate-panel dbus-daemon dbus-send
}

mate_env() {
  export XDG_CURRENT_DESKTOP=MATE DESKTOP_SESSION=mate GSETTINGS_BACKEND=memory
}

kind_start_panel() {
  mate_env
  alive "$(pid_of panel)" && return 0
  spawn panel mate-panel
  WAIT=60 wait_cond panel "$panel"
}

kind_stop_panel() {
  kill_daemons panel
}

kind_start() {
  mate_env
  start_bus || fail_start "the session bus did not start"
  if [ "$compositor" -eq 1 ]; then
    spawn marco marco --composite --no-force-fullscreen
  else
    spawn marco marco --no-composite
  fi
  WAIT=60 wait_cond wm || fail_start "marco did not set _NET_SUPPORTING_WM_CHECK"
  if [ "$compositor" -eq 1 ]; then
    WAIT=60 wait_cond cm || fail_start "marco did not claim _NET_WM_CM_S0"
  fi
  # marco's compositor paints no root: a desktop window in the root's colour.
  desk_ready desktop '#808080' 2>>"$state/wait.log" || fail_start "cannot map the desktop window"
  kind_start_panel || fail_start "mate-panel's panels, struts or tray did not appear"
}
