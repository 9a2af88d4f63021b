#!/usr/bin/env bash
# Makes the Win32 window's resource pictures from ui/resources (run after the
# pictures there change; the results are committed, so building needs no
# ImageMagick): the JPEGs as 24-bit BMPs, which the program reads as they
# are, with their double-size variants for dense screens; the second gauge
# as an icon with its transparency; and the double-size images of the two
# gauges and the Didezuv logo as icons of 96 pixels.
# Needs: imagemagick.
set -euo pipefail
cd "$(dirname "$0")"
source=../resources
for name in banner fast medium slow; do
  convert "$source/$name.jpg" -type TrueColor -alpha off "BMP3:pictures/$name.bmp"
  convert "$source/$name@2x.jpg" -type TrueColor -alpha off "BMP3:pictures/$name@2x.bmp"
done
convert "$source/gauge-alt.png" "pictures/gauge-alt.ico"
for name in gauge gauge-alt didezuv; do
  convert "$source/$name@2x.png" "pictures/$name@2x.ico"
done
