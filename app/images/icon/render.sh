#!/bin/sh
# Renders the icon's PNG sizes for the desktop's icon theme from the SVG.
# Needs rsvg-convert (Debian: librsvg2-bin); run from this folder after editing the SVG.
set -e
for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" org.zandrel.Zandrel.svg -o "org.zandrel.Zandrel-$size.png"
done
