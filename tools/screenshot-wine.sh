#!/usr/bin/env bash
# Takes screenshots of the Win32 window (VozivurOzurora.exe) under Wine on a
# virtual X display: the speed page as the window opens and the tweaks page
# after a click on its tab, at 96, 120, 144 and 192 dots per inch (100, 125,
# 150 and 200 %). The window shows a throwaway Didezuv profile whose user.js
# holds saved choices (Medium, five tweaks, menus after 250 ms).
#   tools/screenshot-wine.sh [folder]        (default docs/screenshots)
# writes windows-speed-page.png and windows-tweaks-page.png (96 dots per
# inch) and windows-speed-page-DPIdpi.png and windows-tweaks-page-DPIdpi.png
# for the others there.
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

# Wine's own desktop window gives the window its Windows frame and title bar.
# Wine sets APPDATA for the programs it starts from Linux, so the program is
# started through cmd.exe, which passes its own environment on. Wine takes the
# density from the prefix's registry when a process starts; the value the
# prefix had is put back at the end.
xvfb-run -a -s "-screen 0 1400x820x24" bash -c '
  set -e
  work=$1
  wineserver -p >/dev/null 2>&1 </dev/null || true
  wineboot --init </dev/null >/dev/null 2>&1
  key="HKCU\\Control Panel\\Desktop"
  saved=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d "\r" | awk "/LogPixels/ {print \$3}")
  appdata=$(winepath -w "$work/appdata" 2>/dev/null)
  exe=$(winepath -w "$work/VozivurOzurora.exe" 2>/dev/null)
  for dpi in 96 120 144 192; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wine explorer /desktop=zephrix,1400x820 cmd.exe /c "set APPDATA=$appdata&& $exe" </dev/null >/dev/null 2>&1 &
    sleep 12
    import -window root "$work/speed-$dpi.png"
    # The window is the only thing on the desktop: its box, less the frame,
    # gives the client area (640 by 352 pixels at 96 dots per inch); the
    # second tab is at (208, 122) in it, at 96.
    client_width=$((640 * dpi / 96)); client_height=$((352 * dpi / 96))
    read -r width height left top < <(convert "$work/speed-$dpi.png" -trim -format "%w %h %X %Y\n" info: | tr -d "+")
    client_left=$((left + (width - client_width) / 2))
    client_top=$((top + height - client_height - (width - client_width) / 2))
    xdotool mousemove $((client_left + 208 * dpi / 96)) $((client_top + 122 * dpi / 96)) click 1
    sleep 2
    import -window root "$work/tweaks-$dpi.png"
    wineserver -k >/dev/null 2>&1 || true
    sleep 1
    wineserver -p >/dev/null 2>&1 </dev/null || true
  done
  if [ -n "$saved" ]; then
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((saved))" /f >/dev/null 2>&1
  else
    wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
  fi
' _ "$work"
mkdir -p "$folder"
for dpi in 96 120 144 192; do
  suffix=$([ "$dpi" = 96 ] && echo "" || echo "-${dpi}dpi")
  convert "$work/speed-$dpi.png" -trim +repage "$folder/windows-speed-page$suffix.png"
  convert "$work/tweaks-$dpi.png" -trim +repage "$folder/windows-tweaks-page$suffix.png"
  echo "Wrote $folder/windows-speed-page$suffix.png and $folder/windows-tweaks-page$suffix.png"
done
