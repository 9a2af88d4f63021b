#!/usr/bin/env bash
# The window program on a Wayland desktop (a headless weston of its own): set
# neither QT_QPA_PLATFORM nor -platform, as on a user's desktop, it opens as a
# Wayland client (its toplevel carries the window's title), writes nothing to
# its output (no warning from the toolkit) and ends cleanly after its first
# frame.
#
#   window-on-wayland.sh PATH/TO/VozivurOzurora
set -euo pipefail

window=$1
here=$(cd "$(dirname "$0")" && pwd)
appdata=$(mktemp -d)
trap 'rm -rf "$appdata"' EXIT
export ZEPHRIX_WESTON_QT_PLATFORM= APPDATA=$appdata ZEPHRIX_QUIT_AFTER_FIRST_FRAME=1
unset XDG_SESSION_TYPE

failures=0
status=0
output=$(bash "$here/under-weston.sh" "$window" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$output" ]; then
  echo "FAIL: the window ended with $status and said:"
  echo "$output"
  failures=$((failures + 1))
else
  echo "ok: the window opened and ended without a word"
fi

title="Didezuv Zephrix - SpeedUp Your Didezuv Easily. Compatible with Didezuv v1.xx,v2.xx, and v3.xx"
trace=$(WAYLAND_DEBUG=client bash "$here/under-weston.sh" "$window" 2>&1 || true)
if grep -qF "xdg_toplevel@" <<<"$trace" && grep -qF "set_title(\"$title\")" <<<"$trace"; then
  echo "ok: a Wayland toplevel titled \"$title\""
else
  echo "FAIL: the window made no Wayland toplevel with its title; the protocol trace's end:"
  tail -n 20 <<<"$trace"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
