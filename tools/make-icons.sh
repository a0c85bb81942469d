#!/bin/sh
# Regenerates the PNG sizes of the application icon from packaging/icons/quillon.svg.
# Needs: rsvg-convert (Debian package librsvg2-bin).
set -eu
ICONS="$(cd "$(dirname "$0")/.." && pwd)/packaging/icons"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$ICONS/quillon.svg" -o "$ICONS/quillon-$size.png"
done
