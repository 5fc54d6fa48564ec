# The kwin desk: KDE's kwin_x11 compositing with OpenGL, on a session bus of
# the desk's own, and a tint2 panel (task list and XEmbed tray); no Plasma
# shell. Only for make desktops (kwin-x11 is large). Sourced by testdesk.sh.

# tint2's configuration and panel, as on the openbox desk.
. "$here/desks/openbox.sh"

kind_panels="bottom none"
kind_daemons="tint2 kwin bus"
kind_bus=1

kind_tools() {
  echo kwin_x11 dbus-daemon
  [ "$panel" = none ] || echo tint2
}

kind_start() {
  start_bus || fail_start "the session bus did not start"
  start_kwin
  # kwin paints no root: a desktop window in the root's colour.
  desk_ready desktop '#808080' 2>>"$state/wait.log" || fail_start "cannot map the desktop window"
  kind_start_panel || fail_start "tint2's panel, strut or tray did not appear"
}
