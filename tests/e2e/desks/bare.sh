# The bare desk: openbox alone, no panel and no tray (and picom unless
# --no-compositor). Sourced by testdesk.sh; see kind_* there.

. "$here/desks/openbox.sh"
kind_panels="none"
