#!/usr/bin/env bash
# The native build (core, command-line tool, window) and its tests.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/ensure-packages.sh cmake ninja-build nlohmann-json3-dev libdtl-dev libacl1-dev acl g++ pkg-config libgtest-dev qt6-base-dev libgl-dev fonts-liberation2 \
  ansible-core python3-pyatspi at-spi2-core dbus xvfb xauth
build=${ZEPHRIX_BUILD_DIR:-build/test}
cmake --preset native -B "$build"
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure --timeout 300
