#!/usr/bin/env bash
# make desktops: one scenario on every desktop that starts here, written into
# docs/desktops.md. Installs the desktops it needs first (large: kwin-x11
# alone is some 140 packages, Plasma some 250 more), which make test never does.
#   scripts/desktops.sh BUILD_DIR [--only KIND,...]
set -euo pipefail
build=${1:?build dir}; shift
pkgs=(kwin-x11 plasma-workspace plasma-desktop marco mate-panel mate-settings-daemon-common cinnamon muffin kwin-wayland mutter gnome-shell gnome-shell-extension-appindicator sway waybar grim xwayland x11-xserver-utils i3-wm xfwm4 xfce4-panel util-linux dbus)
"$(dirname "$0")/install-missing.sh" "${pkgs[@]}"
here=$(cd "$(dirname "$0")/.." && pwd)
NIMBET_BUILD=$(cd "$build" && pwd) PYTHONPATH="$here/tests/e2e" exec python3 "$here/tests/e2e/runners/desktops.py" "$@"
