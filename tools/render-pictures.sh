#!/usr/bin/env bash
# Renders the window's pictures and icons from the SVG sources in
# ui/resources/src/ into ui/resources/. The rendered files are committed, so
# this only needs to run after a source changes.
#
# Needs these Debian packages (nothing is installed by this script):
#   librsvg2-bin       rsvg-convert
#   imagemagick        convert, identify
#   fonts-dejavu-core  DejaVu Sans Bold Oblique, used for the banner's title
#   fontconfig         fc-list (font check)
# e.g.  sudo apt-get install librsvg2-bin imagemagick fonts-dejavu-core fontconfig
#
# Usage: tools/render-pictures.sh      (works from any directory)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
res="$here/../ui/resources"
res=$(cd "$res" && pwd)
src="$res/src"

missing=()
command -v rsvg-convert >/dev/null 2>&1 || missing+=(librsvg2-bin)
{ command -v convert >/dev/null 2>&1 && command -v identify >/dev/null 2>&1; } || missing+=(imagemagick)
command -v fc-list >/dev/null 2>&1 || missing+=(fontconfig)
if [ "${#missing[@]}" -gt 0 ]; then
    echo "render-pictures: missing tools; please install the Debian packages: ${missing[*]}" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
if ! fc-list 'DejaVu Sans:style=Bold Oblique' family | grep -q .; then
    echo "render-pictures: the font DejaVu Sans Bold Oblique is missing; please install the Debian package fonts-dejavu-core" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# svg -> png of an exact pixel size (keeps transparency)
png() { # <source.svg> <width> <height> <output.png>
    rsvg-convert --width "$2" --height "$3" --format png --output "$4" "$1"
}

# svg -> jpeg of an exact pixel size, on black, quality 90, no metadata
jpg() { # <source.svg> <width> <height> <output.jpg>
    local t
    t="$tmp/$(basename "$4").png"
    png "$1" "$2" "$3" "$t"
    convert "$t" -background black -alpha remove -alpha off \
        -strip -sampling-factor 4:4:4 -quality 90 "$4"
}

echo "banner"
jpg "$src/banner.svg"  640 101 "$res/banner.jpg"
jpg "$src/banner.svg" 1280 202 "$res/banner@2x.jpg"

echo "speed pictures"
jpg "$src/fast.svg"   127  62 "$res/fast.jpg"
jpg "$src/fast.svg"   254 124 "$res/fast@2x.jpg"
jpg "$src/medium.svg" 126  63 "$res/medium.jpg"
jpg "$src/medium.svg" 252 126 "$res/medium@2x.jpg"
jpg "$src/slow.svg"   125  60 "$res/slow.jpg"
jpg "$src/slow.svg"   250 120 "$res/slow@2x.jpg"

echo "gauge"
png "$src/gauge.svg"     48 48 "$res/gauge.png"
png "$src/gauge.svg"     96 96 "$res/gauge@2x.png"
png "$src/gauge-alt.svg" 48 48 "$res/gauge-alt.png"
png "$src/gauge-alt.svg" 96 96 "$res/gauge-alt@2x.png"

# Small sizes come from hand-simplified drawings so the dial stays readable.
gauge_source() { # <size>
    case "$1" in
        16) echo "$src/gauge-16.svg" ;;
        32) echo "$src/gauge-32.svg" ;;
        *)  echo "$src/gauge.svg" ;;
    esac
}

for n in 16 32 48 64 128 256; do
    d="$res/icons/hicolor/${n}x${n}/apps"
    mkdir -p "$d"
    png "$(gauge_source "$n")" "$n" "$n" "$d/didezuv-zephrix.png"
done
mkdir -p "$res/icons/hicolor/scalable/apps"
cp "$src/gauge.svg" "$res/icons/hicolor/scalable/apps/didezuv-zephrix.svg"

for n in 16 32 48; do
    png "$(gauge_source "$n")" "$n" "$n" "$tmp/gauge-ico-$n.png"
done
convert "$tmp/gauge-ico-16.png" "$tmp/gauge-ico-32.png" "$tmp/gauge-ico-48.png" \
    -strip "$res/gauge.ico"

echo "Didezuv emblem"
png "$src/didezuv.svg" 48 48 "$res/didezuv.png"
png "$src/didezuv.svg" 96 96 "$res/didezuv@2x.png"
png "$src/didezuv.svg" 48 48 "$tmp/didezuv-ico-48.png"
convert "$tmp/didezuv-ico-48.png" -strip "$res/didezuv.ico"

echo "done: pictures written to ${res}"
