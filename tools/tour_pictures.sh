#!/usr/bin/env bash
# The headless tour's pictures: plays the tour (or only level N, or a survival run) through the
# simulator into OUT and makes its animated GIF and a contact sheet of its stills with ImageMagick.
#   tools/tour_pictures.sh SIMULATOR OUT [--level N | --survival]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sim="${1:?usage: tour_pictures.sh SIMULATOR OUT}"
out="${2:?usage: tour_pictures.sh SIMULATOR OUT}"
shift 2
# ImageMagick's default label font is one no Debian package here provides: name an installed one.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$font" ] || { echo "tour_pictures: no $font (Debian package fonts-dejavu-core)" >&2; exit 1; }

mkdir -p "$out"
rm -rf "$out/frames" "$out/stills"
"$sim" --tour "$out" --replays "$ROOT/tests/replays" "$@" >"$out/tour.txt"
# Each frame is read at half size: ImageMagick's memory policy cannot hold the tour at full size.
# The shots carry an (opaque) alpha channel; optimised as they are, a frame's unchanged pixels
# become transparent and its first frames show grey blocks. Flattened first, every frame is whole.
convert -delay 13 -loop 0 "$out/frames/frame-*.png[480x320]" -background black -alpha remove -alpha off \
  -layers Optimize "$out/tour.gif"
montage -font "$font" -label '%t' "$out/stills/*.png[320x213]" -tile 4x -geometry +6+6 -background '#222' \
  -fill white "$out/contact-sheet.png"
echo "animation:     $out/tour.gif"
echo "stills:        $out/stills/ ($(ls "$out/stills" | tr '\n' ' '| sed 's/ $//'))"
echo "contact sheet: $out/contact-sheet.png"
