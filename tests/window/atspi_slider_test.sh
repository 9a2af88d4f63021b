#!/usr/bin/env bash
# Starts the window under Xvfb on a private D-Bus session, with its
# accessibility bridge on as when a screen reader runs, and reads the
# menu-delay slider and the window's description through AT-SPI
# (atspi_slider.py). The window is closed
# and Xvfb ends before the script returns.
# Usage: atspi_slider_test.sh PROGRAM
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dbus-run-session -- xvfb-run -a bash -c '
  program=$1 here=$2 work=$3
  # A profile for the window to name in its description.
  mkdir -p "$work/Mozilla/Didezuv/Profiles/a.default"
  printf "[Profile0]\nName=spoken\nPath=Profiles/a.default\n" >"$work/Mozilla/Didezuv/profiles.ini"
  export ZEPHRIX_EXPECTED_DESCRIPTION="Didezuv profile: spoken (the first profile)
$work/Mozilla/Didezuv/Profiles/a.default"
  APPDATA=$work QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" >"$work/window.log" 2>&1 &
  window=$!
  /usr/bin/python3 "$here/atspi_slider.py"
  status=$?
  kill "$window" 2>/dev/null
  wait "$window" 2>/dev/null
  [ $status -eq 0 ] || cat "$work/window.log"
  exit $status
' atspi "$program" "$here" "$work"
