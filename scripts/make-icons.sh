#!/usr/bin/env bash
# Renders the program's icon (packaging/icons/kalvera-update.svg) into the hicolor theme's PNG
# sizes under packaging/icons/hicolor. Run by hand after changing the drawing; the PNGs are
# committed, so neither the build nor the package needs a renderer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
icons=$root/packaging/icons
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing: apt install librsvg2-bin" >&2; exit 1; }
for size in 16 32 48 64 128 256; do
  mkdir -p "$icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$icons/kalvera-update.svg" \
    -o "$icons/hicolor/${size}x${size}/apps/kalvera-update.png"
done
