#!/usr/bin/env bash
# Shows that check-zip.sh catches the faults it is there for: each case below
# repacks a good zip with one fault and expects check-zip.sh to fail with the
# given text in its report.
#
#   check-zip-faults.sh GOOD.zip VERSION
set -euo pipefail

good=$1
version=$2
top=didezuv-zephrix-$version-win32
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/packaging/faults_lib.sh
source "$here/faults_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$good" -d "$work/good"

# name | the fault, done in the unpacked zip's folder (cwd) | expected text
cases=(
  "no-readme|rm README.txt|the zip holds"
  "extra-file|echo x >VozivurOzurora.exe.manifest|the zip holds"
  "console-window|cp zephrix.exe VozivurOzurora.exe|VozivurOzurora.exe is 'PE32 executable (console)"
  "not-a-program|echo 'MZ' >zephrix.exe|zephrix.exe is '"
  "unix-readme|sed -i 's/\r\$//' README.txt|lines end in CR LF"
  "readme-version|sed -i 's/Didezuv Zephrix $version/Didezuv Zephrix 1.1.0.2/' README.txt|does not name version $version"
)

# The faults need no Wine to be seen.
export ZEPHRIX_CHECK_ZIP_WINE=0
failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r name action expected <<<"$case"
  tree=$work/$name
  cp -a "$work/good" "$tree"
  (cd "$tree/$top" && eval "$action")
  mkdir -p "$work/$name.out"
  bad=$work/$name.out/$(basename "$good")
  (cd "$tree" && zip -qr "$bad" "$top")
  expect_caught "$name" "$expected" "$here/check-zip.sh" "$bad" "$version"
done
[ "$failures" -eq 0 ]
