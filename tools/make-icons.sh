#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes the hicolor theme icons from the window icon's sources: the 16x16 and
# 32x32 PNGs from the 16-colour XPM images, the 48x48 PNG from the scalable SVG.
# Run it after changing data/icons/*.xpm or the SVG, and commit the PNGs; a test
# compares the committed PNGs with the XPMs pixel by pixel.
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

mkdir -p "$theme/48x48/apps"
rsvg-convert --width 48 --height 48 "$theme/scalable/apps/$id.svg" |
  convert - "${png_options[@]}" "PNG32:$theme/48x48/apps/$id.png"

for size in 16 32 48; do
  identify "$theme/${size}x${size}/apps/$id.png"
done
