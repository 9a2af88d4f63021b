#!/usr/bin/env bash
# Installs the Debian packages a build needs. Groups: core (always), window,
# bench. Usage: tools/install-deps.sh [window] [bench] ...
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev)
for group in "$@"; do
  case "$group" in
    core) ;;
    window) packages+=(qt6-base-dev libgl-dev xvfb xauth) ;;
    bench) packages+=(libbenchmark-dev hyperfine) ;;
    *) echo "install-deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
