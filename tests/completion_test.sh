#!/usr/bin/env bash
# Completes command lines in a real interactive bash, on a terminal, with the
# completion script of zephrix: readline splits the words itself ("=" is in
# COMP_WORDBREAKS, as it is by default) and inserts every completion offered
# (M-*, insert-completions). A stand-in zephrix function prints the words of
# each completed line, which are compared with the expected ones.
# Usage: completion_test.sh SCRIPT
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/profile one" "$work/profile two" "$work/here/work"
touch "$work/profile file"
# The tool the completion asks for the profiles' Names, as its JSON lists them
# (a Name that is also a folder's, one with a space, one with quotes).
mkdir -p "$work/bin"
cat >"$work/bin/zephrix" <<'EOF'
#!/bin/sh
[ "$1 $2" = "profiles --json" ] || exit 2
cat <<'JSON'
{
  "command": "profiles",
  "profiles": [
    {
      "folder": "/p/w",
      "name": "work",
      "section": "Profile0"
    },
    {
      "folder": "/p/s",
      "name": "spare one",
      "section": "Profile1"
    },
    {
      "folder": "/p/q",
      "name": "say \"hi\"",
      "section": "Profile2"
    }
  ]
}
JSON
EOF
chmod +x "$work/bin/zephrix"

# Each case: the line as typed (completed at its end) and the words the
# completed line holds, after the command name.
cases=(
  "zephrix st|[status]"
  "zephrix op|[optimize]"
  "zephrix stauts|[stauts]"
  "zephrix optimize --d|[optimize] [--diff] [--dry-run]"
  "zephrix optimize --mode |[optimize] [--mode] [fast] [medium] [slow]"
  "zephrix optimize --mode s|[optimize] [--mode] [slow]"
  "zephrix optimize --mode=|[optimize] [--mode=fast] [medium] [slow]"
  "zephrix optimize --mode=me|[optimize] [--mode=medium]"
  "zephrix optimize --menu=c|[optimize] [--menu=click]"
  "zephrix optimize --menu c|[optimize] [--menu] [click]"
  "zephrix optimize --tweak ss|[optimize] [--tweak] [ssl-cache=]"
  "zephrix optimize --tweak no-blink=|[optimize] [--tweak] [no-blink=off] [on]"
  "zephrix optimize --tweak no-blink=of|[optimize] [--tweak] [no-blink=off]"
  "zephrix optimize --tweak=go-button=o|[optimize] [--tweak=go-button=off] [on]"
  "zephrix optimize --tweak nothing=o|[optimize] [--tweak] [nothing=o]"
  "zephrix backup --|[backup] [--all-profiles] [--help] [--json] [--profile] [--yes]"
  "zephrix profiles --|[profiles] [--help] [--json]"
  "zephrix explain --m|[explain] [--menu] [--mode]"
  "zephrix --json status --p|[--json] [status] [--profile]"
  "zephrix --profile $work/profile\\ one p|[--profile] [$work/profile one] [p]"
  "zephrix --yes |[--yes] [backup]"
  "zephrix --mode=slow |[--mode=slow] [explain] [optimize]"
  "zephrix --json |[--json] [backup] [explain] [help] [optimize] [profiles] [restore] [status]"
  "zephrix --profile $work/profile\\ o|[--profile] [$work/profile one]"
  "zephrix status --profile=$work/profile\\ t|[status] [--profile=$work/profile two]"
  "zephrix help opt|[help] [optimize]"
  "zephrix status extra|[status] [extra]"
  "zephrix frobnicate --|[frobnicate] [--]"
  "zephrix status --profile sp|[status] [--profile] [spare one]"
  "zephrix status --profile wo|[status] [--profile] [work]"
  "zephrix --profile s|[--profile] [say \"hi\"] [spare one]"
  "zephrix --profile=spa|[--profile=spare one]"
)

rc=$work/rc
cat >"$rc" <<EOF
PS1=
PS2=
cd '$work/here'
PATH='$work/bin':\$PATH
source '$script'
zephrix() { printf 'WORDS:'; printf ' [%s]' "\$@"; printf '\n'; }
[[ \$COMP_WORDBREAKS == *=* ]] && echo 'BREAKS: = is a word break'
EOF

input=
for c in "${cases[@]}"; do
  input+="${c%%|*}"$'\e*\n'
done
input+=$'exit\n'

output=$(printf '%s' "$input" | TERM=dumb script -qec "bash --noprofile --rcfile '$rc' -i" /dev/null | tr -d '\r')

failures=0
if ! grep -q '^BREAKS: = is a word break' <<<"$output"; then
  echo "FAIL: the interactive bash does not break words at '='"
  failures=$((failures + 1))
fi
mapfile -t got < <(grep -a -o 'WORDS:.*' <<<"$output" | sed 's/^WORDS: //')
if [ "${#got[@]}" -ne "${#cases[@]}" ]; then
  echo "FAIL: ${#got[@]} lines ran, ${#cases[@]} expected; the terminal showed:"
  printf '%s\n' "$output"
  exit 1
fi
for i in "${!cases[@]}"; do
  line=${cases[i]%%|*}
  expected=${cases[i]#*|}
  # Whatever was offered, in the order bash inserted it (sorted).
  if [[ ${got[i]% } != "$expected" ]]; then
    echo "FAIL: '$line' completed to [${got[i]}], expected [$expected]"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "all ${#cases[@]} completions as expected"
