# shellcheck shell=bash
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
#   zephrix_start_xvfb SIZE        starts Xvfb on a display it finds free, with
#                                  one screen of SIZE (WIDTHxHEIGHTxDEPTH), waits
#                                  until it takes connections (at most 10 s),
#                                  exports DISPLAY and adds its process to the
#                                  array `pids` for the caller to stop; when
#                                  Xvfb ends or stays silent, says why in one
#                                  line on standard error and fails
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
  # Each ends before the folder goes (Xvfb removes its lock files as it ends).
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$zephrix_clean_up_folder"
}

zephrix_start_xvfb() {
  # Xvfb picks the display itself and, once it takes connections, writes its
  # number to the descriptor given with -displayfd.
  local work display="" pid
  work=$(zephrix_temp_dir xvfb) || return 1
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" >/dev/null 2>"$work/log" &
  pid=$!
  for _ in $(seq 100); do
    if read -r display <"$work/display" && [[ $display =~ ^[0-9]+$ ]]; then
      break
    fi
    display=""
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    local why="named no display within 10 s"
    if ! kill -0 "$pid" 2>/dev/null; then
      local status=0
      wait "$pid" 2>/dev/null || status=$?
      why="ended (status $status)"
      # Its reason: the line after "Fatal server error:", else its last words.
      local reason
      reason=$(sed -n '/Fatal server error:/{n;s/^(EE) *//;p;q;}' "$work/log")
      [ -n "$reason" ] || reason=$(sed 's/^(EE) *//' "$work/log" | grep -v '^[[:space:]]*$' | tail -n 1 || true)
      [ -z "$reason" ] || why+=": $reason"
    else
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    echo "Xvfb did not start: it $why" >&2
    return 1
  fi
  rm -rf "$work"
  pids+=("$pid")
  export DISPLAY=":$display"
}
