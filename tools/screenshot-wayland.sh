#!/usr/bin/env bash
# A screenshot of the real window drawn natively on Wayland: the program,
# left to choose its platform, as a client of a headless weston (pixman
# renderer) on a throwaway Didezuv tree with saved choices (Medium, menus
# opening after 250 ms); weston's own screenshooter takes the picture.
#   docs/screenshots/wayland-speed-page.png
# Installs what it needs first. Usage: bash tools/screenshot-wayland.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh

bash tools/ensure-packages.sh --groups native window wayland weston pictures
build=${ZEPHRIX_BUILD_DIR:-build/screenshots}
out=${1:-docs/screenshots}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEPHRIX_BUILD_TESTS=OFF -DZEPHRIX_BUILD_WINDOW=ON >/dev/null
cmake --build "$build" --target VozivurOzurora
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(zephrix_temp_dir shots)   # mode 0700: also the compositor's runtime folder
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

zephrix_demo_tree "$work/appdata" demo1234.default \
  'user_pref("didezuv.zephrix.misctweak", 0:1:1:1:0:1:00250);\r\nuser_pref("didezuv.zephrix.speedmode", 1);' >/dev/null

# A plain grey desktop without a panel, so that the window alone stands out.
cat >"$work/weston.ini" <<'EOF'
[shell]
background-color=0xff5a6a7a
panel-position=none
EOF
# --debug lets clients use the screenshooter.
XDG_RUNTIME_DIR=$work weston --backend=headless-backend.so --use-pixman --socket=wayland-shots --idle-time=0 \
  --width=1024 --height=640 --config="$work/weston.ini" --debug >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/wayland-shots" ] && break; sleep 0.1; done
[ -S "$work/wayland-shots" ] || { cat "$work/weston.log"; echo "weston did not start"; exit 1; }

env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=wayland-shots APPDATA="$work/appdata" \
  "$build/ui/qt/VozivurOzurora" >"$work/window.log" 2>&1 &
pids+=($!)
sleep 4
(cd "$work" && XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=wayland-shots weston-screenshooter >/dev/null 2>&1)
shot=$(find "$work" -maxdepth 1 -name 'wayland-screenshot*.png' | head -n 1)
[ -n "$shot" ] || { cat "$work/weston.log"; echo "weston-screenshooter took no picture"; exit 1; }
if [ -s "$work/window.log" ]; then
  echo "The window said (a warning on Wayland is a fault):"
  cat "$work/window.log"
  exit 1
fi
# The window and its frame, less the desktop around it.
convert "$shot" -bordercolor '#5a6a7a' -border 1 -fuzz 2% -trim +repage "$out/wayland-speed-page.png"
echo "wrote $out/wayland-speed-page.png"
