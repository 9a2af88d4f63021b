#!/usr/bin/env bash
# Installs the Debian packages that are missing of those named on the command
# line, or, after --groups, of the groups of tools/packages.sh named there:
#
#   bash tools/ensure-packages.sh --groups native window tests
#   bash tools/ensure-packages.sh PACKAGE...
#
# Runs apt-get as root, or through sudo otherwise.
set -euo pipefail

if [ "${1:-}" = --groups ]; then
  shift
  [ $# -gt 0 ] || { echo "tools/ensure-packages.sh: --groups names no group" >&2; exit 2; }
  # An unknown group stops here, with packages.sh's own message.
  list=$(bash "$(dirname "$0")/packages.sh" "$@")
  read -ra wanted <<<"$list"
  set -- "${wanted[@]}"
fi

missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
