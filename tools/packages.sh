#!/usr/bin/env bash
# The one list of the Debian packages the project's scripts install, in named
# groups. Every script takes its packages from here:
#
#   bash tools/ensure-packages.sh --groups native window tests
#   bash tools/packages.sh GROUP...   prints the packages of the groups on one
#                                     line, each once, in the order of the list
#   bash tools/packages.sh --list     prints every group, its packages and
#                                     what it is for
#
# A member "@name" is the whole group name. The by-hand install lines in
# README.md, docs/building.md and docs/windows.md name the same packages
# (tests/tools/package_lines_test.sh holds them to it).
set -euo pipefail

# name | packages | what for
table=(
  "build|cmake ninja-build nlohmann-json3-dev libdtl-dev|every build: CMake, Ninja and the command-line tool's JSON and diff libraries (header files only)"
  "linux|libacl1-dev|every Linux build: the access control list the core keeps on a replaced file"
  "gcc|g++|the native compiler"
  "native|@build @linux @gcc|the core and the command-line tool, built natively"
  "fonts|fonts-liberation2|the fonts the window carries and the help page shows"
  "window|pkg-config qt6-base-dev libgl-dev @fonts|the Qt window on Linux (besides native)"
  "wayland|qt6-wayland|the window drawn natively on a Wayland desktop"
  "weston|weston|a headless Wayland compositor"
  "xvfb|xvfb xauth xdotool|a virtual X display, and xdotool to find and drive windows on it"
  "tests|libgtest-dev acl|the core's tests: GoogleTest, and getfacl and setfacl"
  "window-tests|@wayland @weston @xvfb python3-pyatspi at-spi2-core dbus|the window's tests: on Wayland, and read through AT-SPI under Xvfb"
  "ansible|ansible-core|the README's Ansible task, run as a test"
  "clang|@build @linux clang libclang-rt-14-dev|the sanitizer and fuzz builds: clang and its sanitizer runtimes"
  "windows|@build g++-mingw-w64-i686-posix binutils-mingw-w64-i686 googletest|the 32-bit Windows cross build, GoogleTest made from its sources"
  "wine|wine wine32:i386 @xvfb|the Windows programs run under Wine (wine32 needs the i386 architecture)"
  "deb|dpkg-dev file|making the Debian package"
  "package-checks|binutils gzip zip unzip desktop-file-utils appstream man-db groff-base lintian|checking the Debian package and the Windows zip"
  "msi|wixl msitools|making and checking the Windows Installer package"
  "pictures|imagemagick|cutting and comparing screenshots"
  "browser|chromium @fonts|the picture of the help page"
  "bench|libbenchmark-dev hyperfine time valgrind|the benchmarks, and valgrind to count their instructions"
)

declare -A members purpose
names=()
for row in "${table[@]}"; do
  IFS='|' read -r name list what <<<"$row"
  members[$name]=$list
  purpose[$name]=$what
  names+=("$name")
done

usage() {
  echo "usage: bash tools/packages.sh GROUP... | --list" >&2
  echo "groups: ${names[*]}" >&2
  exit 2
}

# expand NAME CHAIN: appends the packages of group NAME to `packages`, each
# once; CHAIN holds the groups being expanded, to report a group that names itself.
packages=()
declare -A seen
expand() {
  local name=$1 chain=$2 member list
  if [ -z "${members[$name]+set}" ]; then
    echo "tools/packages.sh: no group '$name'${chain:+ (named in $chain)}" >&2
    echo "groups: ${names[*]}" >&2
    exit 2
  fi
  if [[ " $chain " == *" $name "* ]]; then
    echo "tools/packages.sh: group '$name' names itself through $chain" >&2
    exit 2
  fi
  read -ra list <<<"${members[$name]}"
  for member in "${list[@]}"; do
    if [[ $member == @* ]]; then
      expand "${member#@}" "${chain:+$chain }$name"
    elif [ -z "${seen[$member]+set}" ]; then
      seen[$member]=1
      packages+=("$member")
    fi
  done
}

[ $# -gt 0 ] || usage
if [ "$1" = --list ]; then
  [ $# -eq 1 ] || usage
  for name in "${names[@]}"; do
    packages=()
    seen=()
    expand "$name" ""
    printf '%-15s %s\n%-15s   %s\n' "$name" "${purpose[$name]}" "" "${packages[*]}"
  done
  exit 0
fi
for name in "$@"; do
  [[ $name != -* ]] || usage
  expand "$name" ""
done
echo "${packages[*]}"
