#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not installed yet.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
echo "installing: ${missing[*]}"
SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
# Another install may hold the package lock for a while: wait for it rather than fail.
lock=(-o DPkg::Lock::Timeout=900)
# The lists' lock has no such timeout: apt-get update fails at once while another holds it.
update_lists() {
  local deadline=$((SECONDS + 900)) err
  while :; do
    if err=$($SUDO apt-get "${lock[@]}" update -qq 2>&1); then
      [ -z "$err" ] || echo "$err" >&2
      return 0
    fi
    if ! grep -q "Could not get lock" <<<"$err" || [ $SECONDS -ge $deadline ]; then
      echo "$err" >&2
      return 1
    fi
    sleep 5
  done
}
update_lists
DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
