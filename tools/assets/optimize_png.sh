#!/usr/bin/env bash
# Lossless optimisation of every generated picture, the last step of the asset generation:
#   tools/assets/optimize_png.sh RESOURCES_DIR [OPTIPNG]
# optipng tries other filters and compression levels for the same pixels; the pictures decode
# exactly as before and are about a quarter smaller. Colour type, bit depth and palette stay as
# drawn (-nc -nb -np: the asset checks read 8-bit RGB or RGBA), and so do ancillary chunks (the
# tests of damaged files rely on the title's bKGD). One optipng per core, at most eight.
set -euo pipefail
dir="${1:?usage: optimize_png.sh RESOURCES_DIR [OPTIPNG]}"
optipng="${2:-optipng}"
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 8 ] && jobs=8
find "$dir" -maxdepth 1 -name '*.png' -print0 | xargs -0 -r -n 4 -P "$jobs" "$optipng" -quiet -o2 -nc -nb -np
