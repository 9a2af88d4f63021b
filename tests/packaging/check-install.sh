#!/usr/bin/env bash
# Installs a Debian package of Didezuv Zephrix for real, starts its window once
# as root from /usr/bin (as the desktop entry does) on a virtual display until
# its first frame is painted, purges the package, and fails when any file that
# was not there before is left in the system's folders and no package owns it.
#
#   check-install.sh PACKAGE.deb [COMMAND...]
#
# COMMAND, when given, runs instead of the window, with the same environment
# (check-install-faults uses it to show that a stray file is caught).
# Needs root (or sudo), xvfb-run and apt-get. The package must not be installed
# already: it would be purged. Exits 1 on any fault.
set -euo pipefail

deb=$(realpath "$1")
shift
package=didezuv-zephrix
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends)

installed() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; }
if installed || dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'config-files'; then
  echo "FAULT: $package is installed on this machine already; the check would purge it"
  exit 1
fi

work=$(mktemp -d)
cleanup() {
  if installed; then "${apt[@]}" purge "$package" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The package's dependencies first, so that installing it adds its own files only.
"${apt[@]}" satisfy "$(dpkg-deb -f "$deb" Depends)" >/dev/null

# The system's folders, without the package manager's own records, logs and
# caches, which change with every installation. A file that appears during
# the check and that some package owns (installed meanwhile by another run)
# is not one the window made.
snapshot() {
  "${sudo[@]}" find /usr /etc /opt /srv /var -xdev \
    \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache/apt -o -path /var/cache/debconf \
       -o -path /var/cache/man -o -path /var/log -o -path /var/tmp -o -path /var/backups \) -prune -o -print |
    LC_ALL=C sort
}
snapshot >"$work/before"

"${apt[@]}" install "$deb" >/dev/null
installed || { echo "FAULT: $deb did not install"; exit 1; }
echo "  ok: installed $(dpkg-query -W -f='${Package} ${Version}' "$package")"

# The window as root, started from its place in /usr/bin with / as the working
# folder, on a throwaway home (its Didezuv profile is missing: the window opens
# in its first-start state). It ends after its first frame.
home=$work/home
runtime=$work/runtime
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
[ $# -gt 0 ] || set -- /usr/bin/VozivurOzurora
status=0
output=$(cd / && "${sudo[@]}" env -u APPDATA -u appdata HOME="$home" XDG_RUNTIME_DIR="$runtime" \
  ZEPHRIX_QUIT_AFTER_FIRST_FRAME=1 timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$@" 2>&1) || status=$?
faults=0
if [ "$status" -ne 0 ]; then
  echo "FAULT: the window ended with status $status: $output"
  faults=$((faults + 1))
else
  echo "  ok: the window started as root and painted its first frame${output:+ (it said: $output)}"
fi

"${apt[@]}" purge "$package" >/dev/null
if installed || dpkg-query -W "$package" >/dev/null 2>&1; then
  echo "FAULT: $package is still known to dpkg after the purge"
  faults=$((faults + 1))
fi
snapshot >"$work/after"

left=()
while IFS= read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  dpkg-query -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done < <(LC_ALL=C comm -13 "$work/before" "$work/after")
if [ ${#left[@]} -ne 0 ]; then
  echo "FAULT: left after the purge, owned by no package: ${left[*]}"
  faults=$((faults + 1))
else
  echo "  ok: purged; no file left behind in /usr, /etc, /opt, /srv or /var"
fi
[ "$faults" -eq 0 ]
