# The openbox desk: openbox, the picom compositor and a tint2 panel (task
# list and XEmbed tray). Sourced by testdesk.sh; see kind_* there.

kind_panels="bottom right top none"
kind_daemons="picom tint2 openbox"

kind_tools() {
  echo openbox
  [ "$panel" = none ] || echo tint2
  [ "$compositor" -eq 0 ] || echo picom
}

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
  # On two screens, the panel on the primary only.
  [ "${screens:-1}" = 2 ] && sed -i -e "s/^panel_monitor *=.*/panel_monitor = primary/" "$state/config/tint2/tint2rc"
}

kind_start_panel() {
  [ "$panel" = none ] && return 0
  alive "$(pid_of tint2)" && return 0
  [ -f "$state/config/tint2/tint2rc" ] || write_tint2rc
  spawn tint2 tint2 -c "$state/config/tint2/tint2rc"
  wait_cond panel "$panel"
}

kind_stop_panel() {
  kill_daemons tint2
}

# picom's major version ("v9.1", "v12.5"); one it does not say (a build of
# its own) is taken for a new one.
picom_major() {
  local v
  v=$(picom --version 2>/dev/null | head -n 1)
  v=${v#v}
  v=${v%%.*}
  case $v in '' | *[!0-9]*) echo 99 ;; *) echo "$v" ;; esac
}

kind_start() {
  mkdir -p "$state/config/openbox"
  cp /etc/xdg/openbox/rc.xml "$state/config/openbox/rc.xml" 2>/dev/null
  if [ -s "$state/config/openbox/rc.xml" ]; then
    spawn openbox openbox --sm-disable --config-file "$state/config/openbox/rc.xml"
  else
    spawn openbox openbox --sm-disable
  fi
  wait_cond wm || fail_start "openbox did not set _NET_SUPPORTING_WM_CHECK"
  if [ "$compositor" -eq 1 ]; then
    # No configuration: no shadows, no fading, nothing but what is asked.
    local repaint=()
    # The whole screen repainted at each change on picom 10 and later: picom
    # 12 (Debian 13) on Xvfb left parts of windows undrawn after another window
    # moved (the windows' own contents whole), which only its damage tracking
    # misses. Debian 12's picom 9 draws them whole and keeps its damage
    # tracking, with which a new window shows a third sooner (bench/ab_picom.sh).
    [ "$(picom_major)" -lt 10 ] || repaint=(--no-use-damage)
    spawn picom picom --backend xrender --config /dev/null "${repaint[@]}"
    # Before the panel: tint2 re-creates its panel when a compositor turns up.
    wait_cond cm || fail_start "picom did not claim _NET_WM_CM_S0"
  fi
  kind_start_panel || fail_start "tint2's panel, strut or tray did not appear"
}
