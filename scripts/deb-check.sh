#!/usr/bin/env bash
# make deb-check: the package on a clean system, as a new user gets it.
#
#     scripts/deb-check.sh DEB_BUILD TEST_BUILD
#
# A fresh copy of a minimal Debian root of this machine's release (made once
# by scripts/debian-root.sh and never installed into), the package from
# DEB_BUILD installed into the copy with apt, the program started there on a
# test desk; its launcher and a note are compared with what TEST_BUILD's
# program draws on the same kind of desk (tests/package/clean_system.py), and
# the result is written to docs/clean-system.md. Needs root.
#   NIMBET_CLEAN_ROOT  the untouched root (/var/cache/nimbet-note/clean-roots/RELEASE)
#   NIMBET_CHECK_ROOT  its copy for this run (/var/tmp/nimbet-deb-check)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DEB_BUILD TEST_BUILD" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
deb_build=$(cd "$1" && pwd)
test_build=$(cd "$2" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
debs=("$deb_build"/nimbet-note_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "$0: not one package in $deb_build (make deb)" >&2; exit 1; }
deb=${debs[0]}
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
clean=${NIMBET_CLEAN_ROOT:-/var/cache/nimbet-note/clean-roots/$release}
root=${NIMBET_CHECK_ROOT:-/var/tmp/nimbet-deb-check}

"$here/debian-root.sh" "$release" "$clean"
# A run that was cut short may have left mounts: never remove through them.
findmnt -rn -o TARGET | awk -v r="$root/" 'index($0 "/", r) == 1' | sort -r | while read -r m; do umount -l "$m"; done
rm -rf --one-file-system "$root"
cp -a "$clean" "$root"
echo "deb-check: a clean $release root in $root"

in_root() { "$here/debian-root.sh" --bind "$deb_build:/mnt/nimbet" "$release" "$root" "$@"; }
in_root dpkg-query -W -f='${Package}\n' | sort >"$root.before"
echo "deb-check: apt install ./$(basename "$deb")"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "/mnt/nimbet/$(basename "$deb")" >"$root.apt.log" 2>&1 ||
  { tail -n 30 "$root.apt.log" >&2; exit 1; }
in_root dpkg-query -W -f='${Package}\n' | sort | comm -13 "$root.before" - >"$root.installed"
echo "deb-check: apt installed $(wc -l <"$root.installed") packages"

mkdir -p /tmp/.X11-unix
NIMBET_BUILD=$test_build PYTHONPATH="$repo/tests/e2e" /usr/bin/python3 "$repo/tests/package/clean_system.py" --root "$root" \
  --release "$release" --deb "$deb" --installed "$root.installed" \
  --program "$test_build/nimbet-note" --doc "$repo/docs/clean-system.md" --shots "$deb_build/clean-system"
