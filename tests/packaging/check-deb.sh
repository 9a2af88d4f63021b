#!/usr/bin/env bash
# Checks a Debian package of Didezuv Zephrix: its control fields, then, unpacked
# with dpkg -x into a temporary root, its files: the programs run from there,
# the desktop entry and the metainfo validate, the icons lie where the hicolor
# theme looks and have the size their folder says, and the manual pages are
# compressed and format without warnings. Lintian must report no error, no
# warning and no hardening tag.
#
#   check-deb.sh PACKAGE.deb VERSION [SCREENSHOT_DIR]
#
# SCREENSHOT_DIR: every PNG in it but those of the Windows build (windows-*)
# must appear in the metainfo. Prints one line per fault and exits 1 when
# there is any.
set -euo pipefail

deb=$1
version=$2
screenshots=${3:-}
package=didezuv-zephrix
icon=didezuv-zephrix

faults=0
fault() {
  echo "FAULT: $*"
  faults=$((faults + 1))
}
note() { echo "  ok: $*"; }

[ -f "$deb" ] || { echo "FAULT: no package at $deb"; exit 1; }

# --- Control fields -------------------------------------------------------
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "${package}_${version}_${arch}.deb" ] ||
  fault "the package's file name is $(basename "$deb"), not ${package}_${version}_${arch}.deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fault "Package is '$(field Package)', not $package"
[ "$(field Version)" = "$version" ] || fault "Version is '$(field Version)', not $version"
[ "$(field Section)" = utils ] || fault "Section is '$(field Section)', not utils"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
  fault "Maintainer '$(field Maintainer)' is not 'Name <address>'"
depends=$(field Depends)
[[ "$depends" =~ (^|, )libc6( |,|$) ]] || fault "Depends '$depends' lacks libc6: dpkg-shlibdeps did not run"
[[ "$depends" =~ (^|, )libacl1( |,|$) ]] || fault "Depends '$depends' lacks libacl1, which keeps the access control lists"
note "control: $(field Package) $(field Version), section $(field Section), depends: $depends"

# --- Lintian: no error, no warning, and no hardening tag at any level -------
if command -v lintian >/dev/null; then
  status=0
  report=$(lintian --display-info --pedantic "$deb" 2>&1) || status=$?
  report=$(grep -v '^running with root privileges' <<<"$report" || true)
  bad=$(grep -E '^[EW]: |: hardening-' <<<"$report" || true)
  if [ "$status" -ge 2 ]; then
    fault "lintian could not check the package (status $status): $report"
  elif [ -n "$bad" ]; then
    fault "lintian: $(tr '\n' ';' <<<"$bad")"
  else
    note "lintian: no error, warning or hardening tag ($(grep -c '^[IP]: ' <<<"$report" || true) informational)"
  fi
else
  fault "lintian is not installed"
fi

# --- Unpacked files --------------------------------------------------------
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

# Every file must be one of ours, under /usr.
while IFS= read -r file; do
  case "$file" in
    usr/bin/zephrix | usr/bin/VozivurOzurora) ;;
    usr/share/man/man1/*.1.gz | usr/share/doc/"$package"/changelog.gz | usr/share/doc/"$package"/copyright) ;;
    usr/share/applications/*.desktop | usr/share/metainfo/*.metainfo.xml) ;;
    usr/share/bash-completion/completions/zephrix | usr/share/doc/"$package"/help.html) ;;
    usr/share/icons/hicolor/*/apps/"$icon".png | usr/share/icons/hicolor/scalable/apps/"$icon".svg) ;;
    *) fault "unexpected file in the package: /$file" ;;
  esac
done < <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)

window=no
[ -e "$root/usr/bin/VozivurOzurora" ] && window=yes
[ "$window" = yes ] && ! [[ "$depends" =~ libqt6widgets6 ]] && fault "Depends '$depends' lacks the Qt widgets library"
grep -q '^License: MIT$' "$root/usr/share/doc/$package/copyright" 2>/dev/null ||
  fault "no copyright file naming the licence in /usr/share/doc/$package"

# --- The programs -----------------------------------------------------------
programs=(zephrix)
[ "$window" = yes ] && programs+=(VozivurOzurora)
[ -x "$root/usr/bin/zephrix" ] || fault "usr/bin/zephrix is missing or not executable"
before=$(cd "$root" && find . | sort)
for program in "${programs[@]}"; do
  exe=$root/usr/bin/$program
  [ -x "$exe" ] || continue
  # No display at all: --version must not need one.
  if output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$exe" --version 2>&1); then
    [[ "$output" == *"$version"* ]] || fault "$program --version says '$output', without $version"
    note "$program --version: $output"
  else
    fault "$program --version failed without a display (status $?): $output"
  fi
  if readelf -d "$exe" | grep -Eq '\((RPATH|RUNPATH)\)'; then
    fault "$program has a run path: $(readelf -d "$exe" | grep -E 'RPATH|RUNPATH')"
  fi
done
after=$(cd "$root" && find . | sort)
[ "$before" = "$after" ] || fault "running --version changed the installed files: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ' ')"

# The packaged tool does its work: optimize a throwaway profile.
if [ -x "$root/usr/bin/zephrix" ]; then
  appdata=$(mktemp -d)
  mkdir -p "$appdata/Mozilla/Didezuv/Profiles/test.default"
  printf '[Profile0]\r\nName=default\r\nPath=Profiles/test.default\r\n' >"$appdata/Mozilla/Didezuv/profiles.ini"
  if env -u appdata APPDATA="$appdata" "$root/usr/bin/zephrix" optimize --mode slow --menu 250 >/dev/null 2>&1 &&
    grep -q 'user_pref("didezuv.zephrix.speedmode", 2);' "$appdata/Mozilla/Didezuv/Profiles/test.default/user.js"; then
    note "zephrix optimize wrote the slow profile"
  else
    fault "the packaged zephrix did not write user.js for a throwaway profile"
  fi
  rm -rf "$appdata"
fi

# --- Desktop entry and metainfo ---------------------------------------------
if [ "$window" = yes ]; then
  desktops=("$root"/usr/share/applications/*.desktop)
  if [ ${#desktops[@]} -ne 1 ] || [ ! -f "${desktops[0]}" ]; then
    fault "expected one desktop entry in usr/share/applications, found ${#desktops[@]}"
  else
    desktop=${desktops[0]}
    desktop_id=$(basename "$desktop")
    if ! report=$(desktop-file-validate "$desktop" 2>&1) || grep -Eq '(error|warning):' <<<"$report"; then
      fault "desktop-file-validate: $report"
    else
      note "desktop-file-validate $desktop_id${report:+ (hints: $(grep -c hint: <<<"$report"))}"
    fi
    key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop" | head -n 1; }
    [ "$(key Name)" = "Didezuv Zephrix" ] || fault "desktop Name is '$(key Name)'"
    [ -n "$(key Comment)" ] || fault "the desktop entry has no Comment"
    [ "$(key Icon)" = "$icon" ] || fault "desktop Icon is '$(key Icon)', not $icon"
    exec_program=$(key Exec | cut -d' ' -f1)
    [ -x "$root/usr/bin/$exec_program" ] || fault "desktop Exec '$(key Exec)' names no program in usr/bin"
    for category in Network Utility; do
      [[ ";$(key Categories)" == *";$category;"* ]] || fault "desktop Categories '$(key Categories)' lack $category"
    done

    metainfos=("$root"/usr/share/metainfo/*.metainfo.xml)
    metainfo=${metainfos[0]}
    if [ ${#metainfos[@]} -ne 1 ] || [ ! -f "$metainfo" ]; then
      fault "expected one metainfo file in usr/share/metainfo, found ${#metainfos[@]}"
    else
      if report=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
        note "appstreamcli validate $(basename "$metainfo")"
      else
        fault "appstreamcli validate: $report"
      fi
      # The tree check also finds the launchable's desktop entry.
      if report=$(appstreamcli validate-tree --no-net "$root" 2>&1); then
        note "appstreamcli validate-tree"
      else
        fault "appstreamcli validate-tree: $report"
      fi
      grep -q "<launchable type=\"desktop-id\">$desktop_id</launchable>" "$metainfo" ||
        fault "the metainfo does not launch $desktop_id"
      grep -q "<release version=\"$version\"" "$metainfo" || fault "the metainfo has no release $version"
      for tag in description content_rating metadata_license project_license; do
        grep -q "<$tag" "$metainfo" || fault "the metainfo has no <$tag>"
      done
      if [ -n "$screenshots" ] && [ -d "$screenshots" ]; then
        for shot in "$screenshots"/*.png; do
          [ -f "$shot" ] || continue
          # Pictures of the Windows build are not for this package.
          [[ "$(basename "$shot")" == windows-* ]] && continue
          grep -q "/screenshots/$(basename "$shot")</image>" "$metainfo" ||
            fault "the metainfo does not show $(basename "$shot")"
        done
      fi
    fi
  fi

  # --- Icons: at the theme's place, each PNG as big as its folder says -------
  for size in 16 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ ! -f "$png" ]; then
      fault "no icon at /usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
      continue
    fi
    signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
    # IHDR width and height: big-endian 32-bit numbers at byte 16 and 20.
    read -r w3 w2 w1 w0 h3 h2 h1 h0 < <(od -An -tu1 -j16 -N8 "$png")
    width=$(((w3 << 24) | (w2 << 16) | (w1 << 8) | w0))
    height=$(((h3 << 24) | (h2 << 16) | (h1 << 8) | h0))
    if [ "$signature" != 89504e470d0a1a0a ]; then
      fault "${size}x${size}/apps/$icon.png is not a PNG picture"
    elif [ "$width" -ne "$size" ] || [ "$height" -ne "$size" ]; then
      fault "${size}x${size}/apps/$icon.png is ${width}x${height}"
    fi
  done
  svg=$root/usr/share/icons/hicolor/scalable/apps/$icon.svg
  if [ -f "$svg" ] && grep -q '<svg' "$svg"; then
    note "icons 16 to 256 and scalable"
  else
    fault "no SVG icon at /usr/share/icons/hicolor/scalable/apps/$icon.svg"
  fi
fi

# --- Changelog ---------------------------------------------------------------
grep -q '<h2 id="tweaks">' "$root/usr/share/doc/$package/help.html" 2>/dev/null ||
  fault "no help page at /usr/share/doc/$package/help.html"
completion=$root/usr/share/bash-completion/completions/zephrix
if [ ! -f "$completion" ]; then
  fault "no bash completion at /usr/share/bash-completion/completions/zephrix"
elif ! bash -c 'source "$1" && COMP_WORDS=(zephrix optimize --mode=) COMP_CWORD=2 && _zephrix &&
                [ "${COMPREPLY[*]}" = "fast medium slow" ]' completion "$completion"; then
  fault "the packaged bash completion does not complete 'zephrix optimize --mode='"
fi
changelog=$root/usr/share/doc/$package/changelog.gz
if [ ! -f "$changelog" ]; then
  fault "no changelog at /usr/share/doc/$package/changelog.gz"
else
  logged=$(gzip -dc "$changelog" | dpkg-parsechangelog -l - -S Version 2>&1 || true)
  if [ "$logged" = "$version" ]; then
    note "changelog of $version"
  else
    fault "the changelog's last version is '$logged', not $version"
  fi
fi

# --- Manual pages ------------------------------------------------------------
for program in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$program.1.gz
  if [ ! -f "$page" ]; then
    fault "no compressed manual page /usr/share/man/man1/$program.1.gz"
    continue
  fi
  if ! gzip -t "$page" 2>/dev/null; then
    fault "$program.1.gz is not gzip-compressed"
    continue
  fi
  warnings=$(gzip -dc "$page" | groff -ww -man -z 2>&1 || true)
  [ -z "$warnings" ] || fault "groff on $program.1: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fault "man --warnings on $program.1: $warnings"
  gzip -dc "$page" | grep -q "^\.TH .*$version" || fault "$program.1 does not name version $version in its title"
  [ -z "$warnings" ] && note "manual page $program.1.gz"
done

if [ "$faults" -ne 0 ]; then
  echo "$faults fault(s) in $(basename "$deb")"
  exit 1
fi
echo "$(basename "$deb"): all checks passed"
