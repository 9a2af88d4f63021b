#!/usr/bin/env bash
# The Debian packages have one home, tools/packages.sh. This test holds the
# rest of the tree to it:
#   - each by-hand install line for people (`apt-get install ...` or
#     `apt install ...` in README.md and docs/) names exactly the packages of
#     the groups given for it below, in the order the lines stand in the file;
#   - every script installs through `ensure-packages.sh --groups`, never with
#     package names of its own.
#
#   package_lines_test.sh PROJECT_ROOT
set -euo pipefail

root=$1
cd "$root"

# file | the groups of tools/packages.sh its next install line installs
expected=(
  "README.md|native window"
  "docs/building.md|native tests"
  "docs/building.md|window"
  "docs/building.md|native window deb"
  "docs/windows.md|windows wine"
)

# sorted: the words of its input, sorted, each once, on one line.
sorted() { tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u | paste -sd ' '; }

# install_lines FILE: prints each install command of FILE on a line of its
# own, its packages sorted: a command continued with "\" is one command; it
# ends at a backtick, "&&", ";", "|", "#" or ")"; options are left out, and so
# is an install of a package file (a name with a "/").
install_lines() {
  local words
  awk '
    { line = (held != "" ? held " " : "") $0; held = "" }
    /\\$/ { held = substr(line, 1, length(line) - 1); next }
    {
      while (match(line, /apt(-get)? +install( |$)/)) {
        line = substr(line, RSTART + RLENGTH)
        command = line
        sub(/(`|&&|;|\||#|\)).*/, "", command)
        n = split(command, words, /[ \t]+/)
        list = ""; file = 0
        for (i = 1; i <= n; i++) {
          if (words[i] == "" || words[i] ~ /^-/) continue
          if (words[i] ~ /\//) file = 1
          list = list " " words[i]
        }
        if (!file && list != "") print list
      }
    }
  ' "$1" | while IFS= read -r words; do sorted <<<"$words"; done
}

failures=0
declare -A seen_lines
files=()
for row in "${expected[@]}"; do
  file=${row%%|*}
  [[ " ${files[*]} " == *" $file "* ]] || files+=("$file")
done
for file in "${files[@]}"; do
  mapfile -t lines < <(install_lines "$file")
  index=0
  for row in "${expected[@]}"; do
    [ "${row%%|*}" = "$file" ] || continue
    groups=${row#*|}
    # shellcheck disable=SC2086 # the groups are words
    want=$(bash tools/packages.sh $groups | sorted)
    have=${lines[$index]:-}
    if [ -z "$have" ]; then
      echo "FAIL: $file has no install line number $((index + 1)), for the groups '$groups'"
      failures=$((failures + 1))
    elif [ "$have" != "$want" ]; then
      echo "FAIL: $file, install line $((index + 1)) disagrees with tools/packages.sh $groups:"
      echo "    missing: $(LC_ALL=C comm -13 <(tr ' ' '\n' <<<"$have") <(tr ' ' '\n' <<<"$want") | paste -sd ' ')"
      echo "    extra:   $(LC_ALL=C comm -23 <(tr ' ' '\n' <<<"$have") <(tr ' ' '\n' <<<"$want") | paste -sd ' ')"
      failures=$((failures + 1))
    else
      echo "ok: $file, install line $((index + 1)): tools/packages.sh $groups"
    fi
    index=$((index + 1))
  done
  seen_lines[$file]=$index
  if [ "${#lines[@]}" -gt "$index" ]; then
    echo "FAIL: $file has ${#lines[@]} install lines, this test knows $index: give the new one its groups here"
    failures=$((failures + 1))
  fi
done

# Install lines in other documents are unknown to this test, so unchecked.
while IFS= read -r file; do
  [ -n "${seen_lines[$file]+set}" ] && continue
  if [ -n "$(install_lines "$file")" ]; then
    echo "FAIL: $file has an install line this test does not check: add it to the test's table"
    failures=$((failures + 1))
  fi
done < <(find README.md docs -name '*.md' | sort)

# Scripts name groups, not packages.
while IFS=: read -r file number text; do
  case $file in tools/ensure-packages.sh | tools/packages.sh | tests/tools/package_lines_test.sh) continue ;; esac
  [[ $text =~ ^[[:space:]]*# ]] && continue
  if [[ $text != *"ensure-packages.sh --groups "* ]]; then
    echo "FAIL: $file:$number installs packages by name; name groups of tools/packages.sh instead:"
    echo "    $text"
    failures=$((failures + 1))
  fi
done < <(grep -rnI 'ensure-packages\.sh' tools bench tests .ci 2>/dev/null || true)

[ "$failures" -eq 0 ]
