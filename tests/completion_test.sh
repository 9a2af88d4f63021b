#!/usr/bin/env bash
# Completes a few command lines through bash itself with the completion
# script of zephrix and compares the words offered.
set -u
script=$1
# shellcheck source=/dev/null
source "$script"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/profile one" "$work/profile two"
touch "$work/profile file"

failures=0
# complete LINE EXPECTED: LINE is completed at its end (a trailing space
# starts a new, empty word).
complete_line() {
  local line=$1 expected=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _zephrix
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line' gave [$got], expected [$expected]"
    failures=$((failures + 1))
  fi
}

complete_line "zephrix " "--help --version backup explain optimize profiles restore status"
complete_line "zephrix op" "optimize"
complete_line "zephrix optimize --d" "--diff --dry-run"
complete_line "zephrix optimize --mode " "fast medium slow"
complete_line "zephrix optimize --mode s" "slow"
complete_line "zephrix optimize --tweak s" "ssl-cache="
complete_line "zephrix optimize --tweak autofill=o" "autofill=off autofill=on"
complete_line "zephrix optimize --tweak go-button=of" "go-button=off"
complete_line "zephrix optimize --menu c" "click"
complete_line "zephrix backup --" "--help --json --profile --yes"
complete_line "zephrix profiles --" "--help --json"
complete_line "zephrix explain --m" "--menu --mode"
complete_line "zephrix --json status --p" "--profile"
complete_line "zephrix status --profile $work/profile" "$work/profile one $work/profile two"
complete_line "zephrix frobnicate " ""

[ "$failures" -eq 0 ] || exit 1
echo "all completions as expected"
