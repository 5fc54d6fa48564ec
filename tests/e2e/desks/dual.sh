# The two-screen desk (desks/two_screens.sh): Xorg's dummy driver with
# DUMMY0 1280 x 800, the primary, and DUMMY1 1024 x 768 right of it; openbox,
# picom and a tint2 panel on the primary only. Sourced by testdesk.sh; see
# kind_* there.

# shellcheck source=openbox.sh
. "$here/desks/openbox.sh"

kind_panels="bottom none"
kind_screens=2
