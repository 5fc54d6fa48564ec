# The plasma desk: KDE Plasma as a Plasma session starts it here: kwin_x11
# compositing with OpenGL, kded (its status-notifier watcher: kded5 of
# Plasma 5, kded6 of Plasma 6), plasmashell with its default layout (a panel
# at the bottom: launcher, task manager, system tray, clock; Plasma 5.27's
# 44 px, Plasma 6's a floating one, its window 56 px with a 40 px strut) and
# xembedsniproxy (XEmbed icons into that tray), on a session bus of the
# desk's own. The desktop's wallpaper is made plain #808080. Only for make
# desktops (plasma-desktop is some 250 packages). Sourced by testdesk.sh.

kind_panels="bottom"
kind_daemons="xembed plasma kded kwin bus"
kind_bus=1

kded=kded5
command -v kded6 >/dev/null && kded=kded6

kind_tools() {
  echo kwin_x11 $kded plasmashell xembedsniproxy dbus-daemon dbus-send
}

# What a Plasma session tells its programs; kded loads its modules only in one.
plasma_env() {
  export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=${kded#kded} DESKTOP_SESSION=plasma
}

plain_wallpaper() {
  dbus-send --session --print-reply --dest=org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript \
    'string:desktops().forEach(function (d) { d.wallpaperPlugin = "org.kde.color";
       d.currentConfigGroup = ["Wallpaper", "org.kde.color", "General"]; d.writeConfig("Color", "128,128,128"); });' \
    >>"$state/wait.log" 2>&1
}

kind_start_panel() {
  plasma_env
  alive "$(pid_of plasma)" && return 0
  # The first start builds the default layout; it takes a minute under load.
  spawn plasma plasmashell --no-respawn
  WAIT=120 wait_bus_name org.kde.plasmashell || return 1
  alive "$(pid_of xembed)" || spawn xembed xembedsniproxy
  WAIT=120 wait_cond panel "$panel" || return 1
  plain_wallpaper
}

kind_stop_panel() {
  kill_daemons xembed plasma
}

kind_start() {
  plasma_env
  start_bus || fail_start "the session bus did not start"
  start_kwin
  spawn kded $kded
  WAIT=60 wait_bus_name org.kde.StatusNotifierWatcher || fail_start "$kded offers no status-notifier watcher"
  kind_start_panel || fail_start "plasmashell's panel, its strut or tray did not appear"
}
