#!/usr/bin/env bash
# make desktops: one scenario on every desktop that starts here, written into
# docs/desktops.md. Installs the desktops it runs first (large: kwin-x11
# alone is some 140 packages, Plasma some 250 more), which make test never
# does; with --only, only those desks' packages.
#   scripts/desktops.sh BUILD_DIR [--only KIND,...] [--runs N] [--out FILE]
#   scripts/desktops.sh --install-only [--only KIND,...]   the packages only
set -euo pipefail
build=${1:?build dir or --install-only}; shift

# kscreen-doctor, which turns the two-screen Wayland desk's outputs off and on
# for kwin_wayland, and the Qt Wayland plugin it needs: Plasma 6's or 5's.
kscreen_doctor() {
  local p
  # Debian 13 ships it in libkscreen-bin, Debian 12 in libkf5screen-bin; a
  # name only other packages mention shows no record of its own.
  for p in "libkscreen-bin qt6-wayland" "libkf6screen-bin qt6-wayland" "libkf5screen-bin qtwayland5"; do
    if apt-cache show "${p%% *}" 2>/dev/null | grep -q '^Package:'; then echo "$p"; return; fi
  done
}

# The packages of each desk the runner knows, beyond what install-deps.sh
# brings (openbox, tint2, picom, Xvfb, the two-screen desk's Xorg).
desk_packages() {
  case $1 in
    openbox) ;;
    xfce) echo xfwm4 xfce4-panel ;;
    kwin) echo kwin-x11 tint2 ;;
    i3) echo i3-wm ;;
    plasma) echo kwin-x11 plasma-workspace plasma-desktop ;;
    mate) echo marco mate-panel mate-settings-daemon-common ;;
    cinnamon) echo cinnamon muffin ;;
    sway) echo sway waybar grim xwayland ;;
    kwin_wayland) echo kwin-wayland grim xwayland "$(kscreen_doctor)" ;;
    plasma_wayland) echo kwin-wayland plasma-workspace plasma-desktop xwayland ;;
    mutter) echo mutter xwayland ;;
    gnome-shell) echo gnome-shell gnome-shell-extension-appindicator xwayland ;;
    *) return 1 ;;
  esac
}
all="openbox xfce kwin i3 plasma mate cinnamon sway kwin_wayland plasma_wayland mutter gnome-shell"

kinds=$all
args=("$@")
install_only=0
[ "$build" = --install-only ] && install_only=1
while [ $# -gt 0 ]; do
  case $1 in
    --only) kinds=${2:-}; kinds=${kinds//,/ }; shift 2 || break ;;
    *) shift ;;
  esac
done
pkgs=(util-linux dbus x11-xserver-utils)
for k in $kinds; do
  p=$(desk_packages "$k") || { echo "desktops: no desk '$k' (desks: ${all// /, })" >&2; exit 2; }
  # shellcheck disable=SC2206
  pkgs+=($p)
done
"$(dirname "$0")/install-missing.sh" "${pkgs[@]}"
[ $install_only -eq 0 ] || exit 0
here=$(cd "$(dirname "$0")/.." && pwd)
NIMBET_BUILD=$(cd "$build" && pwd) PYTHONPATH="$here/tests/e2e" exec python3 "$here/tests/e2e/runners/desktops.py" ${args[@]+"${args[@]}"}
