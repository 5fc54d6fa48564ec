# The cinnamon desk: Cinnamon's shell (muffin, its window manager and
# compositor, and the shell's own panel at the bottom: menu, window list,
# the XEmbed system tray, clock) on a session bus of the desk's own, with
# GLX on Xvfb. Settings from a keyfile of the desk's own: a plain #808080
# desktop. The panel is drawn by the shell on its stage: there is no panel
# window. Only for make desktops. Sourced by testdesk.sh.

kind_panels="bottom"
kind_daemons="cinnamon bus"
kind_bus=1

kind_tools() {
  echo cinnamon dbus-daemon dbus-send
}

cinnamon_env() {
  export XDG_CURRENT_DESKTOP=X-Cinnamon DESKTOP_SESSION=cinnamon GSETTINGS_BACKEND=keyfile
}

write_settings() {
  mkdir -p "$state/config/glib-2.0/settings"
  cat >"$state/config/glib-2.0/settings/keyfile" <<'INI'
[org/cinnamon/desktop/background]
picture-options='none'
color-shading-type='solid'
primary-color='#808080'
INI
}

# The panel goes only with the shell.
kind_start_panel() {
  WAIT=120 wait_cond panel "$panel"
}

kind_stop_panel() {
  die "Cinnamon's panel goes only with the shell"
}

kind_start() {
  cinnamon_env
  write_settings
  start_bus || fail_start "the session bus did not start"
  spawn cinnamon cinnamon
  WAIT=120 wait_cond wm || fail_start "cinnamon did not set _NET_SUPPORTING_WM_CHECK"
  WAIT=60 wait_cond cm || fail_start "cinnamon did not claim _NET_WM_CM_S0"
  # On two screens muffin gives each output its largest mode (2048 x 1536 on
  # the dummy driver) as it starts; it keeps the layout laid out again after.
  if [ "${screens:-1}" = 2 ]; then
    echo "muffin's layout: $(xrandr --listmonitors | tr '\n' ' ')" >>"$state/wait.log"
    two_screens_layout || fail_start "xrandr could not lay out the two screens again"
  fi
  kind_start_panel || fail_start "Cinnamon's panel, its strut or tray did not appear"
}
