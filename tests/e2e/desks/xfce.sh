# The xfce desk: xfwm4 with its compositor, and xfce4-panel (task list and
# the status tray, which hosts both status-notifier items and XEmbed icons)
# on a session bus of the desk's own. Sourced by testdesk.sh; see kind_* there.

kind_panels="bottom"
kind_daemons="panel xfwm4 bus"
kind_bus=1

kind_tools() {
  echo xfwm4 xfce4-panel dbus-daemon dbus-send
}

# The panel's settings, read by xfconfd (started by the bus) from the desk's
# XDG_CONFIG_HOME: one panel, 30 px, across the bottom; the task list, a gap
# that pushes the tray to the right end, the tray.
write_panel_config() {
  local dir="$state/config/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$dir"
  cat >"$dir/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
        <value type="int" value="3"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist">
      <property name="grouping" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-3" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
XML
  # On two screens, the panel on the primary only.
  [ "${screens:-1}" = 2 ] && sed -i -e 's|^\( *\)<property name="size" type="uint" value="30"/>|&\n\1<property name="output-name" type="string" value="Primary"/>|' \
    "$dir/xfce4-panel.xml"
  return 0
}

# xfwm4's settings: no shadows (they would tint the desktop's pixels
# beside every window), as picom runs on the openbox desk.
write_wm_config() {
  local dir="$state/config/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$dir"
  cat >"$dir/xfwm4.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="show_frame_shadow" type="bool" value="false"/>
    <property name="show_popup_shadow" type="bool" value="false"/>
    <property name="show_dock_shadow" type="bool" value="false"/>
  </property>
</channel>
XML
}

kind_start_panel() {
  alive "$(pid_of panel)" && return 0
  [ -f "$state/config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" ] || write_panel_config
  spawn panel xfce4-panel
  wait_cond panel "$panel" && wait_bus_name org.kde.StatusNotifierWatcher
}

kind_stop_panel() {
  kill_daemons panel
}

kind_start() {
  write_wm_config
  start_bus || fail_start "the session bus did not start"
  # --compositor=on: xfwm4 draws _NET_WM_WINDOW_OPACITY itself.
  if [ "$compositor" -eq 1 ]; then
    spawn xfwm4 xfwm4 --compositor=on
  else
    spawn xfwm4 xfwm4 --compositor=off
  fi
  wait_cond wm || fail_start "xfwm4 did not set _NET_SUPPORTING_WM_CHECK"
  if [ "$compositor" -eq 1 ]; then
    wait_cond cm || fail_start "xfwm4 did not claim _NET_WM_CM_S0"
  fi
  kind_start_panel || fail_start "xfce4-panel, its strut, tray or status-notifier watcher did not appear"
}
