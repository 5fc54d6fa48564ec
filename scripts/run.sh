#!/usr/bin/env bash
# Starts the program on the current display; with none, on a private virtual
# desktop (Xvfb, openbox, tint2, picom), and says where a screenshot of it is.
set -euo pipefail
bin=${1:?usage: run.sh path/to/nimbet-note}
here=$(cd "$(dirname "$0")/.." && pwd)

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$bin"
fi

eval "$("$here/tests/e2e/testdesk.sh" start --panel bottom --owner $$)"
trap '"$here/tests/e2e/testdesk.sh" stop "$TESTDESK_STATE" >/dev/null 2>&1 || true' EXIT
export DISPLAY
echo "No display: running on the private virtual desktop $DISPLAY."
"$bin" &
pid=$!
for _ in $(seq 50); do
  xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
shot=${NIMBET_SCREENSHOT:-/tmp/nimbet-note-screenshot.png}
import -window root "$shot"
echo "Screenshot of the desktop: $shot"
echo "The program runs until it exits or you press Ctrl-C (DISPLAY=$DISPLAY for xdotool)."
wait "$pid" || true
