#!/usr/bin/env bash
# Runs a program as a client of its own headless Wayland compositor (Debian's
# weston, headless backend) with Qt's Wayland platform plugin, and ends the
# compositor afterwards. The program's exit status is this script's.
#
#   under-weston.sh PROGRAM [ARGUMENTS...]
#
# The compositor gets a private runtime folder, so that runs side by side do
# not meet, and no X11 display is passed on: the program draws on Wayland or
# not at all.
set -euo pipefail

runtime=$(mktemp -d)   # mode 0700, as Wayland wants its runtime folder
chmod 0700 "$runtime"
socket=wayland-zephrix
weston_pid=
stop() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap stop EXIT

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  --width=1024 --height=768 --use-pixman ${ZEPHRIX_WESTON_OPTIONS:-} >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  if ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "weston ended before it took clients:"
    cat "$runtime/weston.log"
    exit 1
  fi
  sleep 0.1
done
[ -S "$runtime/$socket" ] || { echo "weston made no socket $socket in 10 s"; cat "$runtime/weston.log"; exit 1; }

# QT_QPA_PLATFORM=wayland unless ZEPHRIX_WESTON_QT_PLATFORM says otherwise;
# set empty, the program chooses for itself.
platform=(QT_QPA_PLATFORM="${ZEPHRIX_WESTON_QT_PLATFORM-wayland}")
[ -n "${ZEPHRIX_WESTON_QT_PLATFORM-wayland}" ] || platform=(-u QT_QPA_PLATFORM)
status=0
env -u DISPLAY "${platform[@]}" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" "$@" || status=$?
exit $status
