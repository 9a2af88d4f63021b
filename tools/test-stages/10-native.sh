#!/usr/bin/env bash
# The native build (core, command-line tool, window) and its tests.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/ensure-packages.sh --groups native window tests window-tests ansible
build=${ZEPHRIX_BUILD_DIR:-build/test}
cmake --preset native -B "$build"
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure --timeout 300
