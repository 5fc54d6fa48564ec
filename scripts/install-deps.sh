#!/usr/bin/env bash
# Installs what building, running and testing need, only what is missing.
set -euo pipefail
# --package: only what building the Debian package needs (make deb).
if [ "${1:-}" = --package ]; then
  exec "$(dirname "$0")/install-missing.sh" cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev \
    libxcb1-dev librsvg2-bin dpkg-dev file git
fi
pkgs=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev libgmock-dev
      xvfb xauth openbox tint2 picom xdotool x11-utils imagemagick fonts-liberation fonts-liberation2
      fonts-dejavu-core optipng
      libxcb-cursor0 libxcb1-dev libxcb-xtest0-dev locales python3 dbus-x11
      dbus xfwm4 xfce4-panel i3-wm
      librsvg2-bin qt6-translations-l10n lintian desktop-file-utils appstream)
# The session test: xsm, a session manager of the X11 session protocol, and
# iceauth (x11-xserver-utils), without which xsm refuses every client.
pkgs+=(x11-session-utils x11-xserver-utils)
# The Python linter over the tests' and scripts' Python (.flake8).
pkgs+=(flake8)
# The accessibility tests: the AT-SPI buses and a client that reads them.
pkgs+=(at-spi2-core python3-gi gir1.2-atspi-2.0)
# The end-to-end harness's X11 client: windows, properties, selection owners, key grabs.
pkgs+=(python3-xlib)
# The two-screen desk: Xorg's dummy driver, whose screens xrandr changes at run time.
pkgs+=(xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)
# A screen reader started after the program: Qt's bridge is reached through its
# private headers; Orca itself for the end-to-end test.
pkgs+=(qt6-base-private-dev orca)
# The fuzz targets: the newest clang with libFuzzer and its sanitizer run times
# that this release offers (a fresh machine may have no package lists yet).
here=$(dirname "$0")
if ! n=$("$here/fuzz-clang.sh" --offered); then
  SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  n=$("$here/fuzz-clang.sh" --offered) || { echo "install-deps: this release offers no clang with libFuzzer" >&2; exit 1; }
fi
pkgs+=("clang-$n" "libclang-rt-$n-dev")
# The style checks: clang-format and clang-tidy of that same version
# (scripts/clang-tool.sh), so that every release formats the tree alike.
pkgs+=("clang-format-$n" "clang-tidy-$n")
"$here/install-missing.sh" "${pkgs[@]}"
# The tests switch between these locales (ff_SN: a long time format without seconds).
need_gen=0
for l in en_US.UTF-8 de_DE.UTF-8 ff_SN; do
  norm=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$norm" && continue
  SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
  need_gen=1
done
if [ $need_gen -eq 1 ]; then SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo; $SUDO locale-gen >/dev/null; fi
