#!/usr/bin/env bash
# scripts/test-in-debian-root.sh RELEASE [CTEST_LABELS]
# scripts/test-in-debian-root.sh --desktops RELEASE [DESKTOPS_ARGS...]
#
# Builds the program and runs its tests inside a minimal Debian root of
# RELEASE (scripts/debian-root.sh), as a fresh machine of that release would:
# scripts/install-deps.sh installs what the build and the tests need there,
# `make build` builds, ctest runs the tests whose labels match CTEST_LABELS
# (unit, integration, package, e2e and style unless told).
#
# With --desktops, the desktop matrix instead: the desks' packages installed
# there (scripts/desktops.sh, only those --only names), the build, then the
# runner, which writes that release's table into this tree's docs/desktops.md
# (bound into the root). --install-only: the packages and the build, no run.
#
# The root is kept in DEBIAN_ROOTS (/var/cache/nimbet-roots) and reused, with
# its build: a second run installs nothing and rebuilds only what changed.
# The sources are the files git tracks, as they are in this working tree.
# The host's /tmp is the root's /tmp, so that the end-to-end desks see the
# display numbers the host's desks hold.
set -euo pipefail
desktops=0
if [ "${1:-}" = --desktops ]; then desktops=1; shift; fi
release=${1:?usage: $0 RELEASE [CTEST_LABELS] or $0 --desktops RELEASE [DESKTOPS_ARGS...]}
shift
labels=unit\|integration\|package\|e2e\|style
if [ $desktops -eq 0 ]; then labels=${1:-$labels}; set --; fi
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
root=${DEBIAN_ROOTS:-/var/cache/nimbet-roots}/$release
jobs=${JOBS:-$(nproc)}

SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO "$here/debian-root.sh" "$release" "$root"

# A fresh copy each run; tar keeps the files' times, so make rebuilds only
# what changed since the last run. It is put in place inside the run, under
# the root's lock, so that another run still going keeps its own sources; a
# file whose contents differ from the last run's copy gets the present time,
# since another tree's copy (another branch) may have left a newer one.
stage=$(mktemp /tmp/nimbet-root-src.XXXXXX.tar)
trap 'rm -f "$stage"' EXIT
(cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
  (cd "$src" && tar --null -T - -cf "$stage")
chmod 644 "$stage"

start=$(date +%s)
# ctest's exit status is the run's; the figures are printed either way.
set +e
# What the matrix names as its command: the target, and the sources it ran.
desc="make desktops-debian13${*:+ ($*)}, sources at $(git -C "$src" rev-parse --short HEAD 2>/dev/null || echo '?')"
binds=(--bind /tmp:/tmp)
[ $desktops -eq 0 ] || binds+=(--bind "$src/docs:/work/docs")
$SUDO "$here/debian-root.sh" "${binds[@]}" "$release" "$root" /bin/bash -c '
  set -euo pipefail
  mkdir -p /work/src /work/build
  changed=$(mktemp)
  tar -C /work/src -df '"$stage"' 2>/dev/null | sed -n "s/: \(Contents differ\|Size differs\)\$//p" >"$changed" || true
  rm -rf /work/src
  mkdir /work/src
  tar -C /work/src -xf '"$stage"'
  (cd /work/src && tr "\n" "\0" <"$changed" | xargs -0 -r touch --)
  rm -f "$changed"
  cd /work/src
  # As root, and from a fresh root without package lists: the install script
  # fetches them itself.
  scripts/install-deps.sh
  [ '$desktops' -eq 0 ] || scripts/desktops.sh --install-only "$@"
  echo "== $(. /etc/os-release && echo "$PRETTY_NAME"), $(dpkg-query -W -f="Qt \${Version}" libqt6core6t64 2>/dev/null || dpkg-query -W -f="Qt \${Version}" libqt6core6), $(g++ --version | head -n1)"
  if [ '$desktops' -eq 1 ]; then
    # Only what the matrix runs: the program and the tests'"'"' probe programs.
    cmake -S . -B /work/build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
    cmake --build /work/build -j'"$jobs"' --target nimbet-note $(cd tests/e2e/probes && ls *.cpp | sed "s/\.cpp\$//")
    export NIMBET_DESKTOPS_COMMAND='"$(printf %q "$desc")"'
    [ "${1:-}" = --install-only ] || scripts/desktops.sh /work/build --out /work/docs/desktops.md "$@"
    exit
  fi
  make build BUILD=/work/build JOBS='"$jobs"'
  cd /work/build
  ctest --output-on-failure -j'"$jobs"' -L "'"$labels"'" --repeat until-pass:2
' bash "$@"
status=$?
set -e
what="labels $labels"; [ $desktops -eq 0 ] || what="desktops"
echo "test-in-debian-root: $release, $what: exit $status after $(( ($(date +%s) - start) / 60 )) min"
exit $status
