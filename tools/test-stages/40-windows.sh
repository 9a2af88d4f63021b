#!/usr/bin/env bash
# The 32-bit Windows build (Debian's mingw-w64 cross compiler): the core's
# tests, the Windows-only tests and the window's end-to-end test, all run as
# Windows programs under Wine, on a private Wine prefix and a virtual display.
set -euo pipefail
cd "$(dirname "$0")/../.."

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  # wine32 is an i386 package. ensure-packages.sh updates the package lists
  # before it installs, so the new architecture's lists come with it.
  "${sudo[@]}" dpkg --add-architecture i386
fi
bash tools/ensure-packages.sh --groups windows wine

build=${ZEPHRIX_WINDOWS_BUILD_DIR:-build/windows-i686}
export WINEPREFIX="$PWD/$build/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
# An empty load order disables the two built-in libraries for .NET programs
# and HTML rendering, so that making the prefix does not offer to download
# their runtimes.
export WINEDLLOVERRIDES="mscoree,mshtml="

cmake --preset windows-i686 -B "$build"
cmake --build "$build" -j2

stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

# Wine's windows need an X display; xvfb-run gives this run its own, large
# enough for the window at 192 dots per inch (1280 by 704 pixels inside). Inside
# it, the prefix is made (or brought up to date) and Wine's server and its
# helper processes are started first, with their output going nowhere: a
# helper that a test program started would keep that program's output open,
# and CTest would wait for it. One server for the whole run also lets each
# test program start quickly.
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -e
  mkdir -p "$WINEPREFIX"
  wineserver -p || true   # 2: a server for this prefix is running already
  wineboot --init </dev/null >/dev/null 2>&1
  ctest --test-dir "$0" --output-on-failure --timeout 300 -j2
' "$build"
