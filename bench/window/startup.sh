#!/usr/bin/env bash
# Start-up of the window program against a bare Qt window with the same
# controls (bench/window/bare_window.cpp), side by side in one run under Xvfb:
# the time from start to the first painted frame (both end right after it),
# and the peak memory (maximum resident set size). Prints a Markdown table.
# Usage: bash bench/window/startup.sh [runs]     (installs what it needs)
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

runs=${1:-40}
bash tools/ensure-packages.sh --groups native window bench xvfb
build=${ZEPHRIX_BUILD_DIR:-build/bench-window}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEPHRIX_BUILD_TESTS=OFF -DZEPHRIX_BUILD_WINDOW=ON \
  -DZEPHRIX_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target VozivurOzurora zephrix_bare_window
window=$(realpath "$build/ui/qt/VozivurOzurora")
bare=$(realpath "$build/bench/window/zephrix_bare_window")

work=$(zephrix_temp_dir bench)
zephrix_clean_up_on_exit "$work"

# The window reads a real profile with saved choices, as at a user's start.
zephrix_demo_tree "$work/appdata" bench.default \
  'user_pref("didezuv.zephrix.misctweak", 0:1:1:0:1:1:00250);\r\nuser_pref("didezuv.zephrix.speedmode", 1);' >/dev/null
export APPDATA="$work/appdata" XDG_RUNTIME_DIR="$work" ZEPHRIX_QUIT_AFTER_FIRST_FRAME=1

zephrix_start_xvfb 1024x768x24

# Both must really end after their first frame, or the times mean nothing.
timeout 20 "$window" >/dev/null 2>&1 || { echo "VozivurOzurora did not end after its first frame" >&2; exit 1; }
timeout 20 "$bare" >/dev/null 2>&1 || { echo "the bare window did not end after its first frame" >&2; exit 1; }

hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/times.json" \
  -n "VozivurOzurora" "$window" -n "bare Qt window" "$bare" >&2

peak() {  # median of the peak resident set sizes of some runs, in KiB
  for _ in $(seq 15); do /usr/bin/time -f %M "$1" 2>&1 >/dev/null | tail -n 1; done | sort -n | sed -n 8p
}
window_kib=$(peak "$window")
bare_kib=$(peak "$bare")

python3 - "$work/times.json" "$window_kib" "$bare_kib" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
window, bare = results["VozivurOzurora"], results["bare Qt window"]
window_kib, bare_kib = int(sys.argv[2]), int(sys.argv[3])
print("| Program | Start to first frame (mean ± σ) | Peak memory (median) |")
print("|---|---|---|")
for name, r, kib in (("VozivurOzurora", window, window_kib), ("bare Qt window, same controls", bare, bare_kib)):
    print(f"| {name} | {r['mean'] * 1000:.1f} ms ± {r['stddev'] * 1000:.1f} ms | {kib / 1024:.1f} MiB |")
print(f"| ratio | {window['mean'] / bare['mean']:.2f}x (aim: at most 1.20x) | {window_kib / bare_kib:.2f}x (aim: at most 1.15x) |")
PY
