#!/usr/bin/env bash
# Builds the program and starts it. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/ensure-packages.sh cmake ninja-build g++ pkg-config
build=${ZEPHRIX_BUILD_DIR:-build/run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEPHRIX_BUILD_TESTS=OFF -DZEPHRIX_BUILD_WINDOW=OFF >/dev/null
cmake --build "$build"
exec "$build/cli/zephrix" "${@:-status}"
