#!/usr/bin/env bash
# Makes the Win32 window's resource pictures from ui/resources (run after the
# pictures there change; the results are committed, so building needs no
# ImageMagick): the JPEGs as 24-bit BMPs, which the system loads by itself,
# and the second gauge as an icon with its transparency.
# Needs: imagemagick.
set -euo pipefail
cd "$(dirname "$0")"
source=../resources
for name in banner fast medium slow; do
  convert "$source/$name.jpg" -type TrueColor -alpha off "BMP3:pictures/$name.bmp"
done
convert "$source/gauge-alt.png" "pictures/gauge-alt.ico"
