#!/usr/bin/env bash
# Shows that check-deb.sh catches the faults it is there for: each case below
# rebuilds a good package with one fault and expects check-deb.sh to fail
# with the given text in its report.
#
#   check-deb-faults.sh GOOD.deb VERSION [SCREENSHOT_DIR]
set -euo pipefail

good=$1
version=$2
screenshots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/packaging/faults_lib.sh
source "$here/faults_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb -R "$good" "$work/good"
window=no
[ -e "$work/good/usr/bin/VozivurOzurora" ] && window=yes
man1=usr/share/man/man1
icons=usr/share/icons/hicolor

# name | needs the window | the fault, done in the unpacked tree (cwd) | expected text
cases=(
  "version|no|sed -i 's/^Version: .*/Version: 1.1.0.2/' DEBIAN/control|Version is '1.1.0.2'"
  "no-depends|no|sed -i '/^Depends:/d' DEBIAN/control|lacks libc6"
  "stray-file|no|mkdir -p usr/lib && echo x >usr/lib/libzephrix_core.a|unexpected file in the package: /usr/lib/libzephrix_core.a"
  "man-uncompressed|no|gunzip $man1/zephrix.1.gz|no compressed manual page /usr/share/man/man1/zephrix.1.gz"
  "man-warning|no|gunzip $man1/zephrix.1.gz && sed -i '3i .XX' $man1/zephrix.1 && gzip -9n $man1/zephrix.1|groff on zephrix.1"
  "changelog-version|no|gunzip usr/share/doc/didezuv-zephrix/changelog.gz && sed -i '1s/([^)]*)/(1.1.0)/' usr/share/doc/didezuv-zephrix/changelog && gzip -9n usr/share/doc/didezuv-zephrix/changelog|the changelog's last version is '1.1.0'"
  "no-copyright|no|rm usr/share/doc/didezuv-zephrix/copyright|no copyright file"
  "lintian-warning|no|chmod 0777 usr/bin/zephrix|lintian: "
  "not-hardened|no|g++ -x c++ -O2 -fno-stack-protector -Wl,-z,norelro -o usr/bin/zephrix - <<<'int main() { return 0; }'|hardening-no-relro"
  "broken-program|no|printf '#!/bin/sh\nexit 3\n' >usr/bin/zephrix|zephrix --version failed"
  "no-wayland-plugin|yes|sed -i '/^Recommends:/d' DEBIAN/control|lacks qt6-wayland"
  "icon-size|yes|cp $icons/32x32/apps/didezuv-zephrix.png $icons/16x16/apps/didezuv-zephrix.png|16x16/apps/didezuv-zephrix.png is 32x32"
  "icon-missing|yes|rm $icons/scalable/apps/didezuv-zephrix.svg|no SVG icon"
  "desktop-invalid|yes|sed -i '/^Type=/d' usr/share/applications/*.desktop|desktop-file-validate"
  "desktop-exec|yes|sed -i 's/^Exec=.*/Exec=Zephrix/' usr/share/applications/*.desktop|names no program"
  "launchable|yes|for f in usr/share/applications/*.desktop; do mv \"\$f\" \"\${f%.desktop}.old.desktop\"; done|does not launch"
  "screenshot|yes|sed -i '0,/\\/screenshots\\/[^<]*\\.png</s//\\/screenshots\\/gone.png</' usr/share/metainfo/*.xml|the metainfo does not show"
  "release|yes|sed -i 's/release version=\"[^\"]*\"/release version=\"1.1.0\"/' usr/share/metainfo/*.xml|no release $version"
)

failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r name needs_window action expected <<<"$case"
  if [ "$name" = screenshot ] && ! compgen -G "$screenshots/*.png" >/dev/null; then
    echo "SKIPPED: $name (no screenshots to show)"
    continue
  fi
  if [ "$needs_window" = yes ] && [ "$window" = no ]; then
    echo "SKIPPED: $name (the package has no window)"
    continue
  fi
  tree=$work/$name
  cp -a "$work/good" "$tree"
  (cd "$tree" && eval "$action")
  # md5sums would give the fault away to dpkg only, not to the check.
  rm -f "$tree/DEBIAN/md5sums"
  mkdir -p "$work/$name.out"
  bad=$work/$name.out/$(basename "$good")
  dpkg-deb --root-owner-group -b "$tree" "$bad" >/dev/null
  expect_caught "$name" "$expected" "$here/check-deb.sh" "$bad" "$version" "$screenshots"
done
[ "$failures" -eq 0 ]
