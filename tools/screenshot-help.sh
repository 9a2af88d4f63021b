#!/usr/bin/env bash
# A picture of the help page the About box opens, taken with headless
# Chromium: docs/help-page.png (or the file given). Installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/ensure-packages.sh --groups native browser
build=${ZEPHRIX_BUILD_DIR:-build/help-page}
out=${1:-docs/help-page.png}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEPHRIX_BUILD_TESTS=OFF -DZEPHRIX_BUILD_WINDOW=OFF >/dev/null
cmake --build "$build" -j2 --target zephrix_help_page_html
profile=$(mktemp -d "${TMPDIR:-/tmp}/zephrix-chromium.XXXXXX")
trap 'rm -rf "$profile"' EXIT
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$profile" \
  --window-size=1000,1500 --screenshot="$PWD/$out" "file://$PWD/$build/help.html" 2>/dev/null
[ -s "$out" ] || { echo "no picture was taken"; exit 1; }
echo "wrote $out"
