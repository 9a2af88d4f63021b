#!/usr/bin/env bash
# Screenshots of the real window under Xvfb, on a throwaway Didezuv tree that
# holds saved choices (Medium, menus opening after 250 ms):
#   docs/screenshots/speed-page.png     the window as it opens
#   docs/screenshots/tweaks-page.png    after a click on the second tab
#   docs/screenshots/after-optimize.png after a click on "Optimize >>"
#   docs/screenshots/dark-desktop.png   "Optimize >>" on a desktop with a dark colour scheme
#   docs/screenshots/tweaks-page-at-150-percent.png
#                                       the tweaks page at one and a half times the size (QT_SCALE_FACTOR=1.5)
#   docs/screenshots/scale-2.png        as it opens at twice the size (QT_SCALE_FACTOR=2)
# Installs what it needs first. Usage: bash tools/screenshot-linux.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh

bash tools/ensure-packages.sh --groups native window xvfb pictures
build=${ZEPHRIX_BUILD_DIR:-build/screenshots}
out=${1:-docs/screenshots}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEPHRIX_BUILD_TESTS=OFF -DZEPHRIX_BUILD_WINDOW=ON >/dev/null
cmake --build "$build" --target VozivurOzurora
mkdir -p "$out"

work=$(zephrix_temp_dir shots)
zephrix_clean_up_on_exit "$work"

zephrix_demo_tree "$work/appdata" demo1234.default \
  'user_pref("didezuv.zephrix.misctweak", 0:1:1:1:0:1:00250);\r\nuser_pref("didezuv.zephrix.speedmode", 1);' >/dev/null

zephrix_start_xvfb 1600x1000x24

start() {  # starts the window with the environment given; sets window, X, Y, WIDTH, HEIGHT
  env APPDATA="$work/appdata" XDG_RUNTIME_DIR="$work" "$@" "$build/ui/qt/VozivurOzurora" >/dev/null 2>&1 &
  pids+=($!)
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Didezuv Zephrix - SpeedUp" | head -n 1)
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
}
stop() {  # ends the window started last
  kill "${pids[-1]}" 2>/dev/null || true
  wait "${pids[-1]}" 2>/dev/null || true
  sleep 0.5
}
start

shoot() {  # the window's rectangle of the whole screen, so that message boxes over it show too
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1"
  echo "wrote $out/$1"
}
click() {  # a point of the window's client area
  xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1
  sleep 0.7
}

shoot speed-page.png
click 230 124  # the second tab, "Miscellaneous Didezuv Tweaks"
shoot tweaks-page.png
click 40 124   # back to the first tab
click 576 312  # "Optimize >>"
shoot after-optimize.png

# A desktop with a dark colour scheme (the generic desktop theme reads it from
# kdeglobals): the window keeps its own light colours, the message box over it
# takes the desktop's.
stop
mkdir -p "$work/config"
cat >"$work/config/kdeglobals" <<'COLOURS'
[Colors:Window]
BackgroundNormal=35,38,41
ForegroundNormal=239,240,241
[Colors:View]
BackgroundNormal=27,30,32
ForegroundNormal=239,240,241
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
COLOURS
start XDG_CONFIG_HOME="$work/config" XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true \
  QT_QPA_PLATFORMTHEME=kde
click 576 312  # "Optimize >>"
shoot dark-desktop.png

# Screens of higher density: everything at one and a half times and at twice
# the size, pictures from their double-size variants (scaled down smoothly
# for 1.5). Clicks are in the window's own pixels, scaled.
stop
start QT_SCALE_FACTOR=1.5
click 345 186  # the second tab, at 1.5
shoot tweaks-page-at-150-percent.png
stop
start QT_SCALE_FACTOR=2
shoot scale-2.png
