#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes the hicolor theme icons from the window icon's sources: the 16x16 and
# 32x32 PNGs from the 16-colour XPM images, the 48x48 to 256x256 PNGs from the
# scalable SVG. The window's icon holds them too. Run it after changing
# data/icons/*.xpm or the SVG, and commit the PNGs; tests compare the committed
# PNGs with the XPMs pixel by pixel and with the SVG's drawing.
# Needs imagemagick and librsvg2-bin (tools/deps.sh installs both).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
icons="$root/data/icons"
theme="$icons/hicolor"
id=org.vesk.Vesk

# -strip and no time chunks keep the files byte-identical from run to run.
png_options=(-strip -define png:exclude-chunks=date,time)

for size in 16 32; do
  mkdir -p "$theme/${size}x${size}/apps"
  convert "$icons/vesk-${size}x${size}-16colors.xpm" "${png_options[@]}" \
    "PNG32:$theme/${size}x${size}/apps/$id.png"
done

for size in 48 64 128 256; do
  mkdir -p "$theme/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" "$theme/scalable/apps/$id.svg" |
    convert - "${png_options[@]}" "PNG32:$theme/${size}x${size}/apps/$id.png"
done

for size in 16 32 48 64 128 256; do
  identify "$theme/${size}x${size}/apps/$id.png"
done
