#!/usr/bin/env bash
# Renders the program's icon, app/icons/trekvoz.svg, into the PNG sizes desktops ask for
# (app/icons/trekvoz-<size>.png). The PNGs are committed, so building needs no renderer;
# run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh librsvg2-bin
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "app/icons/trekvoz-$size.png" app/icons/trekvoz.svg
done
echo "icons: app/icons/trekvoz-{16,22,24,32,48,64,128,256}.png"
