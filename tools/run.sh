#!/usr/bin/env bash
# Builds the program and starts its window. Installs what it needs first.
#
#   bash tools/run.sh               the window, on your Didezuv profile (or the tree APPDATA names)
#   bash tools/run.sh --demo        the window on a throwaway Didezuv tree: a temporary APPDATA
#                                   with profiles.ini, a profile and a user.js, removed on exit
#   bash tools/run.sh --cli [ARGS]  the command-line tool zephrix (default: status)
#
# Other arguments go to the window program (e.g. --help, --version). On a Wayland
# desktop the window draws natively through Qt's Wayland plugin (qt6-wayland).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh

bash tools/ensure-packages.sh --groups native window wayland
build=${ZEPHRIX_BUILD_DIR:-build/run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEPHRIX_BUILD_TESTS=OFF -DZEPHRIX_BUILD_WINDOW=ON >/dev/null
cmake --build "$build" --target VozivurOzurora zephrix

if [ "${1:-}" = --cli ]; then
  shift
  exec "$build/cli/zephrix" "${@:-status}"
fi

# The toolkit wants a private runtime folder, which a desktop session gives;
# a root shell or a container may have none, so make one for this run.
cleanup=()
trap 'rm -rf "${cleanup[@]}"' EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(zephrix_temp_dir runtime)   # mode 0700
  export XDG_RUNTIME_DIR
  cleanup+=("$XDG_RUNTIME_DIR")
fi

case "${1:-}" in
  --demo)
    shift
    demo=$(zephrix_temp_dir demo)
    cleanup+=("$demo")
    profile=$(zephrix_demo_tree "$demo" demo1234.default \
      'user_pref("browser.startup.homepage", "about:blank");\r\nuser_pref("network.http.pipelining", false);\r\n')
    echo "Demo Didezuv tree: $demo (removed when the window closes)"
    echo "Its preference file: $profile/user.js"
    status=0
    APPDATA="$demo" "$build/ui/qt/VozivurOzurora" "$@" || status=$?
    echo "user.js as the window left it:"
    cat "$profile/user.js"; echo
    exit $status
    ;;
  *)
    status=0
    "$build/ui/qt/VozivurOzurora" "$@" || status=$?
    exit $status
    ;;
esac
