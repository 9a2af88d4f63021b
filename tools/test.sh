#!/usr/bin/env bash
# Builds everything and runs every test. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh core
build=${ZEPHRIX_BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHRIX_WARNINGS_AS_ERRORS=ON \
  -DZEPHRIX_BUILD_WINDOW=OFF
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --timeout 300
