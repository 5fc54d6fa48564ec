#!/usr/bin/env bash
# scripts/debian-root.sh [--bind HOSTDIR:ROOTDIR]... RELEASE DIR [COMMAND [ARG]...]
#
# Makes a minimal Debian root of RELEASE (bookworm, trixie...) in DIR with
# debootstrap --variant=minbase, from the Debian mirror this machine's apt
# already uses. A root made before is reused: DIR/.debian-root names the
# release once it is complete, and a root left half made is made again.
#
# With a COMMAND, runs it in the root as root (chroot, a clean environment,
# in /), the root bound on itself, with proc, sys, dev, dev/pts and dev/shm mounted for the run and each
# --bind directory bound at ROOTDIR; everything mounted is unmounted after,
# whatever the command's end. Runs on one root wait for each other (a lock
# beside DIR), so two callers never share or pull away each other's mounts.
# The exit status is the command's.
#
# MIRROR and SECURITY_MIRROR override the mirrors read from /etc/apt.
set -euo pipefail

binds=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bind) [ $# -ge 2 ] || { echo "debian-root: --bind needs HOSTDIR:ROOTDIR" >&2; exit 2; }
            binds+=("$2"); shift 2 ;;
    --) shift; break ;;
    -*) echo "debian-root: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  echo "usage: $0 [--bind HOSTDIR:ROOTDIR]... RELEASE DIR [COMMAND [ARG]...]" >&2
  exit 2
fi
release=$1
root=$2
shift 2
case "$release" in
  ''|*[!a-z0-9-]*) echo "debian-root: not a release name: $release" >&2; exit 2 ;;
esac
for b in ${binds[@]+"${binds[@]}"}; do
  case "$b" in
    /*:/*) [ -d "${b%%:*}" ] || { echo "debian-root: no such directory: ${b%%:*}" >&2; exit 2; } ;;
    *) echo "debian-root: --bind wants two absolute paths, HOSTDIR:ROOTDIR: $b" >&2; exit 2 ;;
  esac
done
if [ "$(id -u)" -ne 0 ]; then
  again=()
  for b in ${binds[@]+"${binds[@]}"}; do again+=(--bind "$b"); done
  exec sudo -E "$0" ${again[@]+"${again[@]}"} "$release" "$root" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$(dirname "$root")"
root=$(cd "$(dirname "$root")" && pwd)/$(basename "$root")
[ "$root" != / ] || { echo "debian-root: will not use / as a root" >&2; exit 2; }

# The first URI in /etc/apt whose entry lists SUITE (one-line and deb822 files).
mirror_for() {
  local suite=$1 f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in
      *.sources)
        awk -v s="$suite" '
          function flush() { if (deb && uri != "" && (" " suites " ") ~ (" " s " ")) { print uri; found = 1; exit } }
          /^[ \t]*#/ { next }
          /^[ \t]*$/ { flush(); deb = 0; uri = ""; suites = ""; next }
          tolower($1) == "types:" { deb = 0; for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
          tolower($1) == "uris:" { uri = $2 }
          tolower($1) == "suites:" { suites = ""; for (i = 2; i <= NF; i++) suites = suites " " $i }
          tolower($1) == "enabled:" && tolower($2) == "no" { deb = 0 }
          END { if (!found) flush() }' "$f" ;;
      *)
        sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk -v s="$suite" '$1 == "deb" && $3 == s { print $2; exit }' ;;
    esac
  done | head -n1
}

host_codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=${MIRROR:-$(mirror_for "$host_codename")}
security=${SECURITY_MIRROR:-$(mirror_for "$host_codename-security")}
mirror=${mirror:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

exec 9>"$root.lock"
flock 9

made() { [ -f "$root/.debian-root" ] && [ "$(cat "$root/.debian-root")" = "$release" ]; }

# Whatever is still mounted below the root (an earlier run killed mid-way).
unmount_all() {
  local m
  findmnt -rn -o TARGET | awk -v r="$root/" 'index($0 "/", r) == 1' | sort -r | while read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
}

if ! made; then
  unmount_all
  if [ -e "$root" ]; then
    if [ -f "$root/.debian-root" ]; then
      echo "debian-root: $root holds $(cat "$root/.debian-root"), not $release" >&2; exit 1
    fi
    # Half made (no mark): only what looks like our own leftovers is removed.
    if [ -n "$(ls -A "$root" 2>/dev/null)" ] && [ ! -d "$root/debootstrap" ] && [ ! -d "$root/var/lib/dpkg" ]; then
      echo "debian-root: $root is not empty and not a Debian root; choose another DIR" >&2; exit 1
    fi
    rm -rf --one-file-system "$root"
  fi
  command -v debootstrap >/dev/null || "$here/install-missing.sh" debootstrap
  [ -f "$keyring" ] || "$here/install-missing.sh" debian-archive-keyring
  echo "debian-root: debootstrap $release into $root from $mirror"
  debootstrap --variant=minbase --keyring="$keyring" "$release" "$root" "$mirror" >"$root.log" 2>&1 || {
    echo "debian-root: debootstrap failed; the last lines of $root.log:" >&2
    tail -n 20 "$root.log" >&2
    unmount_all
    exit 1
  }
  {
    echo "Types: deb"
    echo "URIs: $mirror"
    echo "Suites: $release $release-updates"
    echo "Components: main"
    echo "Signed-By: $keyring"
    if [ -n "$security" ]; then
      echo
      echo "Types: deb"
      echo "URIs: $security"
      echo "Suites: $release-security"
      echo "Components: main"
      echo "Signed-By: $keyring"
    fi
  } >"$root/etc/apt/sources.list.d/debian.sources"
  rm -f "$root/etc/apt/sources.list"
  # Packages installed in the root start no services.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  apt-get clean -o RootDir="$root" 2>/dev/null || true
  echo "$release" >"$root/.debian-root"
fi

[ $# -gt 0 ] || exit 0

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mount_at() { # TARGET, then mount's arguments
  local target=$1; shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
unmount_all
# The root a mount point of its own: unshare --mount (the Wayland desks'
# namespaces) cannot change the propagation of a root that is none.
mount_at "$root" --bind "$root"
mount_at "$root/proc" -t proc proc
mount_at "$root/sys" -t sysfs sysfs
mount_at "$root/dev" --bind /dev
mount_at "$root/dev/pts" --bind /dev/pts
mount_at "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev shm
for b in ${binds[@]+"${binds[@]}"}; do
  mount_at "$root${b#*:}" --bind "${b%%:*}"
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

set +e
chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  DEBIAN_FRONTEND=noninteractive "$@"
status=$?
set -e
exit $status
