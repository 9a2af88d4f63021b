# Shared pieces of the scripts in tools/ and bench/: source it, do not run it.
#
#   zephrix_temp_dir NAME          prints a new private folder zephrix-NAME.XXXXXX
#                                  under $TMPDIR (or /tmp)
#   zephrix_demo_tree ROOT PROFILE [USER_JS]
#                                  makes the Didezuv folder ROOT/Mozilla/Didezuv
#                                  (ROOT is what APPDATA names), its profiles.ini
#                                  naming Profiles/PROFILE and, when USER_JS is
#                                  given, the profile's user.js with those bytes
#                                  (printf format); prints the profile folder
#   zephrix_start_xvfb SIZE        starts Xvfb on a free display with one screen
#                                  of SIZE (WIDTHxHEIGHTxDEPTH), exports DISPLAY,
#                                  waits until it answers and adds its process
#                                  to the array `pids` for the caller to stop
#   zephrix_clean_up_on_exit DIR   when the script ends, however it ends, stops
#                                  the processes in the array `pids` (which it
#                                  starts empty) and removes the folder DIR

zephrix_temp_dir() {
  mktemp -d "${TMPDIR:-/tmp}/zephrix-$1.XXXXXX"
}

zephrix_demo_tree() {
  local root=$1 name=$2
  local folder="$root/Mozilla/Didezuv"
  local profile="$folder/Profiles/$name"
  mkdir -p "$profile"
  printf '[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/%s\r\nDefault=1\r\n' \
    "$name" >"$folder/profiles.ini"
  if [ $# -ge 3 ]; then
    # shellcheck disable=SC2059 # the bytes are given as a format on purpose
    printf "$3" >"$profile/user.js"
  fi
  echo "$profile"
}

zephrix_clean_up_on_exit() {
  zephrix_clean_up_folder=$1
  pids=()
  trap zephrix_clean_up EXIT
}

zephrix_clean_up() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$zephrix_clean_up_folder"
}

zephrix_start_xvfb() {
  local display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}
