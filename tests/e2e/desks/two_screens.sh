# Two screens on Xorg's dummy driver, for any kind (testdesk.sh --screens 2,
# and the dual kind): DUMMY0 of 1280 x 800, the primary, and DUMMY1 of
# 1024 x 768 right of it. xrandr changes them at run time: --off, --mode,
# --primary. Sourced by testdesk.sh.

# The modes every output may take: the first layout's and a smaller one for
# resolution changes.
TWO_SCREEN_MODES="1280x800 1024x768 800x600"

two_screens_server() {
  cat >"$state/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x800" 83.50 1280 1352 1480 1680 800 803 809 831 -hsync +vsync
  Modeline "1024x768" 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync
  Modeline "800x600" 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2048
  EndSubSection
EndSection
CONF
  echo Xorg ":$disp" -config "$state/xorg.conf" -noreset -nolisten tcp -dpi 96 -logfile "$state/xorg-server.log"
}

two_screens_layout() {
  local out mode
  for out in DUMMY0 DUMMY1; do
    for mode in $TWO_SCREEN_MODES; do xrandr --addmode "$out" "$mode" 2>/dev/null; done
  done
  xrandr --output DUMMY0 --mode 1280x800 --pos 0x0 --primary --output DUMMY1 --mode 1024x768 --right-of DUMMY0 \
    >>"$state/wait.log" 2>&1
}
