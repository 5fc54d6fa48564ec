# The i3 desk: the tiling i3 with the distribution's keys and rules, its own
# bar at the bottom (workspace buttons and an XEmbed tray, no status line)
# and the picom compositor. Sourced by testdesk.sh; see kind_* there.

kind_panels="bottom none"
kind_daemons="picom i3"

kind_tools() {
  echo i3
  [ "$panel" = none ] || echo i3bar
  [ "$compositor" -eq 0 ] || echo picom
}

# The distribution's configuration less its autostarts and status command
# (they look for programs and a session that are not here), in a font
# installed with the test tools, so that the bar's height is the same on
# every machine.
write_i3_config() {
  mkdir -p "$state/config/i3"
  {
    grep -v '^exec' /etc/i3/config | sed -e '/^bar {/,/^}/d' -e 's/^font .*/font pango:Liberation Mono 8/'
    # On two screens, one bar: on the primary.
    local output=
    [ "${screens:-1}" = 2 ] && output='        output primary\n'
    [ "$panel" = none ] || printf "bar {\n        position bottom\n$output}\n"
  } >"$state/config/i3/config"
}

# i3 starts and ends its bar itself.
kind_start_panel() {
  [ "$panel" = none ] && return 0
  wait_cond panel "$panel"
}

kind_stop_panel() {
  die "i3's bar goes only with i3"
}

kind_start() {
  write_i3_config
  # Its IPC socket goes into the desk's runtime dir.
  spawn i3 i3 -c "$state/config/i3/config"
  wait_cond wm || fail_start "i3 did not set _NET_SUPPORTING_WM_CHECK"
  if [ "$compositor" -eq 1 ]; then
    # i3 leaves a window's _NET_WM_WINDOW_OPACITY on the window, not on its
    # frame; picom 12 (Debian 13) then reads it only with the option Debian's
    # sample picom.conf sets (picom 9 read it either way).
    spawn picom picom --backend xrender --config /dev/null --detect-client-opacity
    wait_cond cm || fail_start "picom did not claim _NET_WM_CM_S0"
  fi
  kind_start_panel || fail_start "i3's bar, its strut or tray did not appear"
}
