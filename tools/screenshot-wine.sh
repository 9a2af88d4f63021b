#!/usr/bin/env bash
# Takes a screenshot of the Win32 window (VozivurOzurora.exe) under Wine on a
# virtual X display, the window showing a throwaway Didezuv profile.
#   tools/screenshot-wine.sh [output.png]
# Needs the 32-bit Windows build (tools/test-stages/40-windows.sh makes it in
# build/windows-i686; ZEPHRIX_WINDOWS_BUILD_DIR names another) and installs
# what it needs besides: xvfb, xauth, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/screenshots/windows-speed-page.png}
build=${ZEPHRIX_WINDOWS_BUILD_DIR:-build/windows-i686}
program=$build/ui/win32/VozivurOzurora.exe
[ -f "$program" ] || { echo "No $program: build it first (tools/test-stages/40-windows.sh)." >&2; exit 1; }
bash tools/ensure-packages.sh xvfb xauth imagemagick

export WINEPREFIX="$PWD/$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

# The program, alone in a folder (it writes its manifest beside itself), and
# a Didezuv profile in a throwaway "appdata" tree.
cp "$program" "$work/VozivurOzurora.exe"
mkdir -p "$work/appdata/Mozilla/Didezuv/Profiles/demo.default"
printf '[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/demo.default\r\n' \
  > "$work/appdata/Mozilla/Didezuv/profiles.ini"
appdata=$(winepath -w "$work/appdata" 2>/dev/null)
exe=$(winepath -w "$work/VozivurOzurora.exe" 2>/dev/null)

# Wine's own desktop window gives the window its Windows frame and title bar.
width=800 height=500
xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash -c '
  set -e
  export APPDATA="$1"
  wine explorer /desktop=zephrix,'"${width}x${height}"' "$2" </dev/null >/dev/null 2>&1 &
  sleep 12
  import -window root "$3"
' _ "$appdata" "$exe" "$work/screen.png"
mkdir -p "$(dirname "$output")"
# The window: 640 by 352 client pixels plus Wine's frame, centred.
convert "$work/screen.png" -trim +repage "$output"
echo "Wrote $output"
