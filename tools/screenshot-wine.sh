#!/usr/bin/env bash
# Takes screenshots of the Win32 window (VozivurOzurora.exe) under Wine on a
# virtual X display: the speed page as the window opens and the tweaks page
# after a click on its tab. The window shows a throwaway Didezuv profile whose
# user.js holds saved choices (Medium, five tweaks, menus after 250 ms).
#   tools/screenshot-wine.sh [folder]        (default docs/screenshots)
# writes windows-speed-page.png and windows-tweaks-page.png there.
# Needs the 32-bit Windows build (tools/test-stages/40-windows.sh makes it in
# build/windows-i686; ZEPHRIX_WINDOWS_BUILD_DIR names another) and installs
# what it needs besides (the groups xvfb and pictures of tools/packages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh
folder=${1:-docs/screenshots}
build=${ZEPHRIX_WINDOWS_BUILD_DIR:-build/windows-i686}
program=$build/ui/win32/VozivurOzurora.exe
[ -f "$program" ] || { echo "No $program: build it first (tools/test-stages/40-windows.sh)." >&2; exit 1; }
bash tools/ensure-packages.sh --groups xvfb pictures

export WINEPREFIX="$PWD/$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(zephrix_temp_dir shots)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

# The program, alone in a folder (it writes its manifest beside itself), and
# a Didezuv profile in a throwaway "appdata" tree.
cp "$program" "$work/VozivurOzurora.exe"
zephrix_demo_tree "$work/appdata" demo.default \
  'user_pref("didezuv.zephrix.misctweak", 0:1:1:0:1:1:00250);\r\nuser_pref("didezuv.zephrix.speedmode", 1);\r\n' >/dev/null
appdata=$(winepath -w "$work/appdata" 2>/dev/null)
exe=$(winepath -w "$work/VozivurOzurora.exe" 2>/dev/null)

# Wine's own desktop window gives the window its Windows frame and title bar.
# Wine sets APPDATA for the programs it starts from Linux, so the program is
# started through cmd.exe, which passes its own environment on.
xvfb-run -a -s "-screen 0 800x500x24" bash -c '
  set -e
  wine explorer /desktop=zephrix,800x500 cmd.exe /c "set APPDATA=$1&& $2" </dev/null >/dev/null 2>&1 &
  sleep 12
  import -window root "$3/speed.png"
  # The window is the only thing on the desktop: its box, less the frame,
  # gives the client area (640 by 352); the second tab is at (208, 122) in it.
  read -r width height left top < <(convert "$3/speed.png" -trim -format "%w %h %X %Y\n" info: | tr -d "+")
  client_left=$((left + (width - 640) / 2))
  client_top=$((top + height - 352 - (width - 640) / 2))
  xdotool mousemove $((client_left + 208)) $((client_top + 122)) click 1
  sleep 2
  import -window root "$3/tweaks.png"
' _ "$appdata" "$exe" "$work"
mkdir -p "$folder"
convert "$work/speed.png" -trim +repage "$folder/windows-speed-page.png"
convert "$work/tweaks.png" -trim +repage "$folder/windows-tweaks-page.png"
echo "Wrote $folder/windows-speed-page.png and $folder/windows-tweaks-page.png"
